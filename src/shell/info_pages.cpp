// Each page draws in the order the game has always drawn it; the texts stand where they go.
// The longer texts live in shell/info_texts.hpp, one string per row.
#include "shell/info_pages.hpp"

#include <span>
#include <string_view>

#include "shell/info_texts.hpp"

namespace runes {
namespace {

// Prints one line per row, downward from the given row, all starting at the given column.
void print_rows(Console& console, int first_row, int column,
                std::span<std::string_view const> lines) {
    int row = first_row;
    for (std::string_view line : lines) {
        console.locate(row++, column);
        console.print_text(line);
    }
}

}  // namespace

void show_how_to_page(Console& console) {
    console.set_mode();
    console.set_colour(14, 7);
    console.clear_screen();
    console.locate(2, 20);
    console.print_text("How to play ...RUNE ORVEX!");
    console.set_colour(5, 7);
    print_rows(console, 4, 5, k_how_to_text);
    console.set_colour(14, 7);
    console.locate(23, 2);
    console.print_text("Press spacebar to return to MENU");
    console.wait_key();
}

void show_bibliography_page_1(Console& console) {
    console.set_mode();
    console.set_colour(5, 7);
    console.clear_screen();
    console.locate(2, 5);
    console.print_text("                           Bibliography                         ");
    print_rows(console, 4, 5, k_bibliography_preface);
    print_rows(console, 10, 10, k_bibliography_books_1);
    console.set_colour(14, 7);
    console.locate(23, 2);
    console.print_text("Press spacebar to continue");
    console.wait_key();
}

void show_bibliography_page_2(Console& console) {
    console.clear_screen();
    console.set_colour(5, 7);
    console.locate(3, 20);
    console.print_text("Bibliography - continued ");
    print_rows(console, 5, 10, k_bibliography_books_2);
    console.set_colour(14, 7);
    console.locate(23, 2);
    console.print_text("Press spacebar to continue");
    console.wait_key();
}

void show_history_page_1(Console& console) {
    console.set_mode();
    console.set_colour(5, 7);
    console.clear_screen();
    print_rows(console, 2, 5, k_history_text_1);
    console.set_colour(14, 7);
    console.locate(23, 2);
    console.print_text("Press spacebar to continue");
    console.wait_key();
}

void show_history_page_2(Console& console) {
    console.clear_screen();
    console.set_colour(5, 7);
    print_rows(console, 3, 5, k_history_text_2);
    console.locate(13, 20);
    console.print_text("LATHU ALUGOD  >      I  Summon  Good  Magic   ");
    print_rows(console, 16, 5, k_history_note);
    console.set_colour(14, 7);
    console.locate(23, 2);
    console.print_text("Press spacebar for Menu");
    console.wait_key();
}

}  // namespace runes
