// The 8 x 14 text font: one bitmap per printable ASCII character, drawn in the classic PC shapes.
// Used by Screen::print_text and by the cell reader that recognises text on the screen.
#pragma once

#include <array>
#include <cstdint>

namespace runes {

inline constexpr int k_first_glyph = 32;
inline constexpr int k_last_glyph = 126;
inline constexpr int k_glyph_count = k_last_glyph - k_first_glyph + 1;

// One byte per pixel row, top row first; bit 7 is the leftmost pixel.
using Glyph = std::array<std::uint8_t, 14>;

// The glyph of a character; characters outside 32-126 draw as a blank.
Glyph const& glyph_for(unsigned char character);

}  // namespace runes
