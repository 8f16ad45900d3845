// A cell's lit pixels read as the box-drawing character of their lines: which edges of the cell
// its horizontal and vertical lines reach, and whether they run double. Used by the stand-ins for
// the Linux console, whose fonts hold those characters wherever the line falls in the cell.
#pragma once

#include <optional>
#include <string>

#include "display/font_8x14.hpp"
#include "display/screen.hpp"

namespace runes {

// The box-drawing character (single, double or mixed, or a half line) of a cell made only of
// horizontal and vertical lines; nullopt for any other ink, such as a slanted stroke.
std::optional<char32_t> box_line_character(Glyph const& ink);

// Every character that box_line_character gives.
std::u32string box_line_characters();

}  // namespace runes
