// The one-rune reading: the goal-versus-problem intro page, then the drawn rune's page.
#include "readings/one_rune_reading.hpp"

#include "readings/intro_texts.hpp"
#include "readings/reading_drawing.hpp"
#include "runes/rune_page.hpp"

namespace runes {

namespace {

void show_one_rune_intro(Console& console) {
    console.clear_screen();
    console.set_mode();
    console.set_colour(5, 7);
    print_text_block(console, {6, 10}, k_one_rune_intro);
    draw_outline(console, {300, 190}, "R85D110L85U110");
    console.locate(16, 41);
    console.print_text(" GOAL");
    console.locate(20, 40);
    console.print_text("PROBLEM");
    console.locate(18, 43);
    console.print_text("VS");
    console.set_colour(14, 7);
    console.locate(23, 2);
    console.print_text("Press spacebar to continue");
    console.wait_key();
}

}  // namespace

void draw_one_rune_frame(Console& console) {
    console.clear_screen();
    console.set_mode();
    console.set_colour(5, 7);
    draw_outline(console, {465, 50}, "R90D112L90U112");
}

Reading run_one_rune_reading(Console& console, RuneDraw& rune_draw) {
    show_one_rune_intro(console);
    rune_draw.draw_rune_number(console);
    draw_one_rune_frame(console);
    show_rune_page(console, rune_draw.current_rune_number());
    console.wait_key();
    return {ReadingKind::one_rune, {rune_draw.current_rune_number()}};
}

}  // namespace runes
