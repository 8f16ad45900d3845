// The chart of all 24 runes shown once at start-up; waits for its own key.
#pragma once

#include "display/console.hpp"

namespace runes {

void show_rune_chart(Console& console);

}  // namespace runes
