// The three-rune reading of menu entry "3": You Now, Problem and Goal, laid out right to left.
// Called by the Program's main loop with the run's one RuneDraw.
#pragma once

#include "display/console.hpp"
#include "readings/reading.hpp"
#include "readings/rune_draw.hpp"

namespace runes {

inline constexpr int k_three_rune_steps = 3;

// Returns after the third rune page's key, with the runes it drew.
Reading run_three_rune_reading(Console& console, RuneDraw& rune_draw);

// The frame of step 1-3: the glyph box, three position boxes, positions 1 to step filled.
void draw_three_rune_frame(Console& console, int step);

}  // namespace runes
