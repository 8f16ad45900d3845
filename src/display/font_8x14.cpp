// Turns the font's picture rows into bitmaps at compile time.
// The pictures themselves live in font_8x14_glyphs.inc, one 8-character string per pixel row.
#include "display/font_8x14.hpp"

#include <string_view>

namespace runes {
namespace {

constexpr int k_glyph_rows = 14;

// '#' is a lit pixel; anything else is background.
constexpr std::string_view k_glyph_pictures[k_glyph_count * k_glyph_rows] = {
#include "display/font_8x14_glyphs.inc"
};

constexpr std::uint8_t row_bits(std::string_view picture) {
    std::uint8_t bits = 0;
    for (char pixel : picture)
        bits = static_cast<std::uint8_t>((bits << 1) | (pixel == '#'));
    return bits;
}

constexpr bool pictures_are_8_wide() {
    for (std::string_view picture : k_glyph_pictures)
        if (picture.size() != 8) return false;
    return true;
}
static_assert(pictures_are_8_wide(), "every font row is 8 pixels wide");

constexpr std::array<Glyph, k_glyph_count> build_font() {
    std::array<Glyph, k_glyph_count> font{};
    for (int g = 0; g < k_glyph_count; ++g)
        for (int row = 0; row < k_glyph_rows; ++row)
            font[g][row] = row_bits(k_glyph_pictures[g * k_glyph_rows + row]);
    return font;
}

constexpr std::array<Glyph, k_glyph_count> k_font = build_font();
constexpr Glyph k_blank_glyph{};

}  // namespace

Glyph const& glyph_for(unsigned char character) {
    if (character < k_first_glyph || character > k_last_glyph) return k_blank_glyph;
    return k_font[character - k_first_glyph];
}

}  // namespace runes
