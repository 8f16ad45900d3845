// The six-rune reading of menu entry "4": six positions laid out as a cross.
// Called by the Program's main loop with the run's one RuneDraw.
#pragma once

#include "display/console.hpp"
#include "readings/reading.hpp"
#include "readings/rune_draw.hpp"

namespace runes {

inline constexpr int k_six_rune_steps = 6;

// Returns after the sixth rune page's key, with the runes it drew.
Reading run_six_rune_reading(Console& console, RuneDraw& rune_draw);

// The frame of position 1-6: the glyph box and the cross of boxes, that position alone filled.
void draw_six_rune_frame(Console& console, int position);

}  // namespace runes
