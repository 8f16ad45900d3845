// The chart of all 24 runes shown once at start-up; waits for its own key.
// Called by the start-up sequence of the program shell.
#pragma once

#include "display/console.hpp"
#include "display/screen.hpp"

namespace runes {

void show_rune_chart(Console& console);

// Top-left corner of the 45 x 56 outlined cell that holds rune 1-24 on the chart.
Point chart_cell_corner(int rune_number);

}  // namespace runes
