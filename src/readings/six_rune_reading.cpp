// The six-rune reading: its intro page with the numbered cross, then one frame per position.
#include "readings/six_rune_reading.hpp"

#include <array>
#include <string_view>

#include "readings/intro_texts.hpp"
#include "readings/reading_drawing.hpp"
#include "runes/rune_page.hpp"

namespace runes {

namespace {

struct SixRunePosition {
    Point fill_first;
    Point fill_second;
    std::string_view prompt;  // the rune page prints its own prompt over it
};

// By position number; each fill is exactly the interior of its box. The position names are
// k_six_rune_position_names.
constexpr std::array<SixRunePosition, k_six_rune_steps> k_six_rune_positions = {{
    {{466, 231}, {498, 269}, "Press any key to continue"},
    {{506, 231}, {538, 269}, "Press any key to continue"},
    {{486, 276}, {518, 314}, "Press spacebar to continue"},
    {{421, 231}, {453, 269}, "Press spacebar to continue"},
    {{486, 186}, {518, 224}, "Press spacebar to continue"},
    {{551, 231}, {583, 269}, "Press spacebar to continue"},
}};

void show_six_rune_intro(Console& console) {
    console.clear_screen();
    console.set_mode();
    console.set_colour(5, 7);
    print_text_block(console, {2, 5}, k_six_rune_intro);
    draw_outline(console, {140, 200}, "R45D56L45U56");
    draw_outline(console, {200, 200}, "R45D56L45U56");
    draw_outline(console, {250, 200}, "R45D56L45U56");
    draw_outline(console, {310, 200}, "R45D56L45U56");
    draw_outline(console, {225, 130}, "R45D56L45U56");
    draw_outline(console, {225, 270}, "R45D56L45U56");
    console.locate(12, 31);
    console.print_text("5");
    console.locate(17, 21);
    console.print_text("4");
    console.locate(17, 28);
    console.print_text("1");
    console.locate(17, 35);
    console.print_text("2");
    console.locate(17, 42);
    console.print_text("6");
    console.locate(22, 31);
    console.print_text("3");
    console.set_colour(14, 7);
    console.locate(23, 2);
    console.print_text("Press spacebar to continue");
    console.wait_key();
}

}  // namespace

void draw_six_rune_frame(Console& console, int position) {
    SixRunePosition const& current = k_six_rune_positions[position - 1];
    console.clear_screen();
    console.set_mode();
    console.set_colour(5, 7);
    draw_outline(console, {465, 50}, "R90D112L90U112");
    draw_outline(console, {485, 185}, "R34D40L34U40");
    draw_outline(console, {420, 230}, "R34D40L34U40");
    draw_outline(console, {465, 230}, "R34D40L34U40");
    draw_outline(console, {505, 230}, "R34D40L34U40");
    draw_outline(console, {550, 230}, "R34D40L34U40");
    draw_outline(console, {485, 275}, "R34D40L34U40");
    console.draw_line(current.fill_first, current.fill_second, 5, LineKind::filled_box);
    console.locate(16, 63);
    console.print_text("5");
    console.locate(19, 20);
    console.print_text(k_six_rune_position_names[static_cast<std::size_t>(position - 1)]);
    console.locate(19, 55);
    console.print_text("4");
    console.locate(19, 61);
    console.print_text("1");
    console.locate(19, 66);
    console.print_text("2");
    console.locate(19, 71);
    console.print_text("6");
    console.locate(22, 63);
    console.print_text("3");
    console.set_colour(14, 7);
    console.locate(23, 2);
    console.print_text(current.prompt);
    describe_position(console, position, k_six_rune_position_names);
}

Reading run_six_rune_reading(Console& console, RuneDraw& rune_draw) {
    show_six_rune_intro(console);
    Reading reading{ReadingKind::six_rune, {}};
    for (int position = 1; position <= k_six_rune_steps; ++position) {
        reading.rune_numbers.push_back(rune_draw.draw_rune_number(console));
        draw_six_rune_frame(console, position);
        show_rune_page(console, rune_draw.current_rune_number());
        console.wait_key();
    }
    return reading;
}

}  // namespace runes
