// Plain characters that stand in for line graphics where a terminal cannot show Braille: each
// cell's lit pixels get the character whose usual shape lies nearest to them. Used by the picture.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "display/font_8x14.hpp"
#include "display/screen.hpp"

namespace runes {

// Which characters the terminal's font can show: ASCII alone, or what every common font of the
// Linux console holds (ASCII, box drawing single and double, the full block).
enum class StandInFont { ascii, console };

class StandIns {
public:
    explicit StandIns(StandInFont font);

    // The character nearest in shape to the lit pixels of a cell that has some.
    char32_t character_for(Glyph const& ink) const;
    // Every character that character_for gives.
    std::u32string characters() const;

private:
    static constexpr int k_pixels = k_cell_width * k_cell_height;
    using Distances = std::array<std::uint8_t, k_pixels>;

    struct Shape {
        char32_t character;
        std::vector<std::uint8_t> lit;  // pixel indices, row by row
        Distances distance;             // from every pixel to the nearest lit one
    };

    char32_t nearest_line(Glyph const& ink) const;
    char32_t nearest_fill(Glyph const& ink) const;

    StandInFont m_font;
    std::vector<Shape> m_lines;  // shapes drawn with strokes, for cells of lines
    std::vector<Shape> m_fills;  // filled shapes, for cells mostly lit
};

}  // namespace runes
