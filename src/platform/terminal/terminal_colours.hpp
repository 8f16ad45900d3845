// The game's colours as terminal colour codes: none, the 16 standard colours, the 256-colour
// palette or 24-bit. Used by the picture encoder.
#pragma once

#include <string>

#include "display/screen.hpp"

namespace runes {

enum class ColourDepth { none, standard16, palette256, truecolour };
enum class Layer { foreground, background };

// Index of the nearest of the 16 standard terminal colours (0-7 normal, 8-15 bright).
int nearest_standard_colour(Rgb colour);

// Index of the nearest entry of the 256-colour palette's colour cube or grey ramp (16-255); the
// first 16 entries are left out, since each terminal's theme sets them as it likes.
int nearest_palette_colour(Rgb colour);

// The parameters of one SGR sequence that set a layer to the colour ("35", "48;5;248",
// "38;2;255;255;85"); nothing when the depth is none.
void append_colour(std::string& out, Rgb colour, ColourDepth depth, Layer layer);

}  // namespace runes
