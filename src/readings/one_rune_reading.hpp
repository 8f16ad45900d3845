// The one-rune reading of menu entry "2": an intro page, then one rune over its frame.
// Called by the Program's main loop with the run's one RuneDraw.
#pragma once

#include "display/console.hpp"
#include "readings/reading.hpp"
#include "readings/rune_draw.hpp"

namespace runes {

// Returns after the rune page's key, with the rune it drew.
Reading run_one_rune_reading(Console& console, RuneDraw& rune_draw);

// Clears the screen and outlines the glyph box alone; prints nothing and waits for nothing.
void draw_one_rune_frame(Console& console);

}  // namespace runes
