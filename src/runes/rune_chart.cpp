// The rune chart: 24 outlined cells in three rows of eight, each with its figure and name.
// Drawn in the order the game has always drawn it; called once by the start-up sequence.
#include "runes/rune_chart.hpp"

#include <cstddef>

#include "runes/catalogue.hpp"

namespace runes {
namespace {

// The last column stands 70 pixels after the seventh, not 65.
constexpr int k_cell_left[8] = {35, 100, 165, 230, 295, 360, 425, 495};
constexpr int k_cell_top[3] = {12, 95, 180};

// Where each chart name stands, in rune-number order, under its cell.
constexpr Cell k_name_cells[rune_count] = {
    {6, 6},  {6, 14},  {6, 21},  {6, 30},  {6, 38},  {6, 46},  {6, 55},  {6, 63},
    {12, 5}, {12, 14}, {12, 22}, {12, 30}, {12, 38}, {12, 46}, {12, 55}, {12, 63},
    {18, 5}, {18, 13}, {18, 22}, {18, 30}, {18, 38}, {18, 46}, {18, 55}, {18, 63},
};

std::size_t rune_index(int rune_number) {
    return static_cast<std::size_t>(rune_number - 1);
}

}  // namespace

Point chart_cell_corner(int rune_number) {
    std::size_t const index = rune_index(rune_number);
    return {k_cell_left[index % 8], k_cell_top[index / 8]};
}

void show_rune_chart(Console& console) {
    console.clear_screen();
    console.set_mode();
    console.set_colour(5, 7);
    for (int number = 1; number <= rune_count; ++number) {
        // The corner pixel makes 11 the drawing colour the outline path is drawn in.
        console.set_pixel(chart_cell_corner(number), 11);
        console.draw_path("R45D56L45U56");
    }
    for (int number = 1; number <= rune_count; ++number)
        for (Stroke const& stroke : find_rune(number).chart_strokes)
            console.draw_line(stroke.first, stroke.second);
    for (int number = 1; number <= rune_count; ++number) {
        Cell const name_cell = k_name_cells[rune_index(number)];
        console.locate(name_cell.row, name_cell.column);
        console.print_text(find_rune(number).chart_name);
    }
    console.locate(20, 15);
    console.print_text("A graphic presentation of the 24 Runes,");
    console.locate(21, 15);
    console.print_text("    Left to Right, Top to Bottom");
    console.set_colour(14, 7);
    console.locate(23, 2);
    console.print_text("Press spacebar to continue");
    console.wait_key();
}

}  // namespace runes
