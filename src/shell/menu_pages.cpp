// Each page draws in the order the game has always drawn it; the texts stand where they go.
#include "shell/menu_pages.hpp"

#include "shell/credits.hpp"

namespace runes {

void show_title_page(Console& console) {
    console.clear_screen();
    console.set_mode();
    console.set_colour(5, 7);
    console.locate(7, 14);
    console.print_text("                  RUNE ORVEX!");
    console.locate(9, 14);
    console.print_text(k_title_credits[0]);
    console.locate(10, 14);
    console.print_text(k_title_credits[1]);
    console.locate(11, 14);
    console.print_text(k_title_credits[2]);
    console.set_colour(14, 7);
    console.locate(23, 2);
    console.print_text("Press spacebar to continue");
    console.wait_key();
}

void show_main_menu_page(Console& console) {
    console.clear_screen();
    console.set_mode();
    console.set_colour(5, 7);
    console.draw_line({3, 3}, {637, 347}, 14, LineKind::box);
    console.draw_line({130, 10}, {500, 330}, 14, LineKind::box);
    console.locate(4, 23);
    console.print_text("RUNES - A FUN & INTERESTING GAME");
    console.locate(7, 27);
    console.print_text("1.-> HOW TO USE THIS GAME");
    console.locate(9, 27);
    console.print_text("2.-> 1-RUNE READING");
    console.locate(11, 27);
    console.print_text("3.-> 3-RUNE READING");
    console.locate(13, 27);
    console.print_text("4.-> 6-RUNE READING");
    console.locate(15, 27);
    console.print_text("5.-> BIBLIOGRAPHY");
    console.locate(17, 27);
    console.print_text("6.-> HISTORY");
    console.locate(19, 27);
    console.print_text("7.-> EXIT");
    console.locate(21, 24);
    console.print_text("MAKE YOUR SELECTION HERE -->");
}

void show_invalid_selection_page(Console& console) {
    console.set_mode();
    console.set_colour(5, 7);
    console.clear_screen();
    console.locate(10, 10);
    console.print_text("PLEASE SELECT ONLY 1, 2, 3, 4, 5, 6 OR 7 !");
    console.set_colour(14, 7);
    console.locate(20, 10);
    console.print_text("Press spacebar to return to MENU");
    console.wait_key();
}

void show_exit_page(Console& console, float& quit_flag) {
    console.set_mode();
    console.set_colour(5, 7);
    console.clear_screen();
    console.locate(5, 10);
    console.print_text("Thank you for playing Rune Orvex!  If you enjoyed it,");
    console.locate(7, 10);
    console.print_text("feel free to send a $20 bill with your ideas");
    console.locate(9, 10);
    console.print_text("written on the back of it, to:");
    console.locate(13, 20);
    console.print_text(k_makers_address[0]);
    console.locate(14, 20);
    console.print_text(k_makers_address[1]);
    console.locate(15, 20);
    console.print_text(k_makers_address[2]);
    console.locate(19, 10);
    console.print_text("Your contributions will help us to devote ourselves to");
    console.locate(21, 10);
    console.print_text("developing more exciting Orvex! games!!!!!");
    console.set_colour(14, 7);
    console.locate(23, 2);
    console.print_text("Press spacebar to EXIT");
    try {
        console.wait_key();
    } catch (InputEnded const&) {
        // No key can come any more, and none is needed: the game ends here all the same.
    }
    quit_flag = 1.0f;
}

}  // namespace runes
