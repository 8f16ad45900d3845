// The information pages of the main menu: how to use the game, bibliography and history.
// Called by the Program's dispatch table; each page ends with its own key wait.
#pragma once

#include "display/console.hpp"

namespace runes {

void show_how_to_page(Console& console);
void show_bibliography_page_1(Console& console);
// The second page of a pair leaves the mode alone: it always follows its first page.
void show_bibliography_page_2(Console& console);
void show_history_page_1(Console& console);
void show_history_page_2(Console& console);

}  // namespace runes
