// The page of one rune, drawn over a reading frame without clearing it and without waiting.
// Called by the readings right after they draw their frame.
#pragma once

#include "display/console.hpp"

namespace runes {

void show_rune_page(Console& console, int current_rune_number);

}  // namespace runes
