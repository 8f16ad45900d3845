// The pages of the program's own flow: title, main menu, invalid selection and exit.
// Called by the Program's start-up and main loop.
#pragma once

#include "display/console.hpp"

namespace runes {

void show_title_page(Console& console);
// Draws the menu; the loop itself takes the key that selects the entry.
void show_main_menu_page(Console& console);
void show_invalid_selection_page(Console& console);
void show_exit_page(Console& console, float& quit_flag);

}  // namespace runes
