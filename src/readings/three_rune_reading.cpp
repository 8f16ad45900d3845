// The three-rune reading: its intro page of three large boxes, then three cumulative frames.
#include "readings/three_rune_reading.hpp"

#include <array>
#include <string_view>

#include "readings/intro_texts.hpp"
#include "readings/reading_drawing.hpp"
#include "runes/rune_page.hpp"

namespace runes {

namespace {

struct ThreeRunePosition {
    Point fill_first;
    Point fill_second;
    Cell digit_cell;
    std::string_view digit;
};

// By position number. Every fill stops at y 289, and position 1's one pixel short on the right.
constexpr std::array<ThreeRunePosition, k_three_rune_steps> k_three_rune_positions = {{
    {{511, 236}, {553, 289}, {23, 67}, "1"},
    {{431, 236}, {474, 289}, {23, 57}, "2"},
    {{351, 236}, {394, 289}, {23, 47}, "3"},
}};

void show_three_rune_intro(Console& console) {
    console.clear_screen();
    console.set_mode();
    console.set_colour(5, 7);
    print_text_block(console, {3, 10}, k_three_rune_intro);
    draw_outline(console, {150, 190}, "R85D110L85U110");
    draw_outline(console, {300, 190}, "R85D110L85U110");
    draw_outline(console, {450, 190}, "R85D110L85U110");
    console.locate(18, 21);
    console.print_text(" GOAL");
    console.locate(18, 40);
    console.print_text("PROBLEM");
    console.locate(18, 59);
    console.print_text("YOU NOW");
    console.locate(21, 28);
    console.print_text("3");
    console.locate(21, 47);
    console.print_text("2");
    console.locate(21, 66);
    console.print_text("1");
    console.set_colour(14, 7);
    console.locate(23, 2);
    console.print_text("Press spacebar to continue");
    console.wait_key();
}

}  // namespace

void draw_three_rune_frame(Console& console, int step) {
    console.clear_screen();
    console.set_mode();
    console.set_colour(5, 7);
    draw_outline(console, {465, 50}, "R90D112L90U112");
    draw_outline(console, {350, 235}, "R45D56L45U56");
    draw_outline(console, {430, 235}, "R45D56L45U56");
    draw_outline(console, {510, 235}, "R45D56L45U56");
    for (int position = 1; position <= step; ++position) {
        ThreeRunePosition const& reached = k_three_rune_positions[position - 1];
        console.draw_line(reached.fill_first, reached.fill_second, 5, LineKind::filled_box);
    }
    console.locate(22, 46);
    console.print_text(k_three_rune_position_names[2]);  // "Goal"
    console.locate(22, 54);
    console.print_text(k_three_rune_position_names[1]);  // "Problem"
    console.locate(22, 64);
    console.print_text(k_three_rune_position_names[0]);  // "You Now"
    for (int position = 1; position <= step; ++position) {
        ThreeRunePosition const& reached = k_three_rune_positions[position - 1];
        console.locate(reached.digit_cell.row, reached.digit_cell.column);
        console.print_text(reached.digit);
    }
    describe_position(console, step, k_three_rune_position_names);
}

Reading run_three_rune_reading(Console& console, RuneDraw& rune_draw) {
    show_three_rune_intro(console);
    Reading reading{ReadingKind::three_rune, {}};
    for (int step = 1; step <= k_three_rune_steps; ++step) {
        reading.rune_numbers.push_back(rune_draw.draw_rune_number(console));
        draw_three_rune_frame(console, step);
        show_rune_page(console, rune_draw.current_rune_number());
        console.wait_key();
    }
    return reading;
}

}  // namespace runes
