#include "shell/stand_in_pages.hpp"

namespace runes {

void show_stand_in_page(Console& console, std::string_view title) {
    console.clear_screen();
    console.set_mode();
    console.set_colour(5, 7);
    console.locate(10, 10);
    console.print_text(title);
    console.locate(12, 10);
    console.print_text("This page is still being written.");
    console.set_colour(14, 7);
    console.locate(23, 2);
    console.print_text("Press spacebar to continue");
    console.wait_key();
}

}  // namespace runes
