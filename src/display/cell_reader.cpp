// Glyph recognition by exact bitmap match against the font.
#include "display/cell_reader.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "display/font_8x14.hpp"

namespace runes {
namespace {

using GlyphEntry = std::pair<Glyph, char>;

// The printable glyphs sorted by bitmap, so a cell's bitmap is found by binary search.
std::array<GlyphEntry, k_glyph_count - 1> sorted_glyphs() {
    std::array<GlyphEntry, k_glyph_count - 1> entries{};
    for (int c = k_first_glyph + 1; c <= k_last_glyph; ++c)
        entries[static_cast<std::size_t>(c - k_first_glyph - 1)] = {
            glyph_for(static_cast<unsigned char>(c)), static_cast<char>(c)};
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::array<GlyphEntry, k_glyph_count - 1> const& glyph_index() {
    static auto const index = sorted_glyphs();
    return index;
}

}  // namespace

CellContent read_cell(Screen const& screen, Cell cell) {
    int const left = (cell.column - 1) * k_cell_width;
    int const top = (cell.row - 1) * k_cell_height;
    std::array<int, k_palette_size> uses{};
    Glyph mask{};
    for (int row = 0; row < k_cell_height; ++row) {
        for (int bit = 0; bit < k_cell_width; ++bit) {
            int const a = screen.attribute({left + bit, top + row});
            ++uses[static_cast<std::size_t>(a)];
            if (a != 0)
                mask[static_cast<std::size_t>(row)] |= static_cast<std::uint8_t>(0x80 >> bit);
        }
    }
    auto const most_used = std::max_element(uses.begin() + 1, uses.end());
    int const colour = static_cast<int>(most_used - uses.begin());
    int const colours_used =
        static_cast<int>(std::count_if(uses.begin() + 1, uses.end(), [](int n) { return n > 0; }));
    if (colours_used == 0) return {CellKind::blank, ' ', 0};
    if (colours_used == 1) {
        auto const& index = glyph_index();
        auto const found = std::lower_bound(index.begin(), index.end(), GlyphEntry{mask, '\0'});
        if (found != index.end() && found->first == mask)
            return {CellKind::text, found->second, colour};
    }
    return {CellKind::graphics, ' ', colour};
}

std::string read_text(Screen const& screen, Cell start, int length) {
    std::string text;
    for (int column = start.column; column < start.column + length && column <= k_text_columns;
         ++column) {
        CellContent const content = read_cell(screen, {start.row, column});
        text += content.kind == CellKind::graphics ? '#' : content.character;
    }
    return text;
}

ScreenText read_screen_text(Screen const& screen) {
    ScreenText text;
    for (int row = 1; row <= k_text_rows; ++row) {
        std::string& line = text[static_cast<std::size_t>(row - 1)];
        for (int column = 1; column <= k_text_columns; ++column) {
            char const character = read_cell(screen, {row, column}).character;
            // The underscore is a line along the foot of its cell, and so are the figures'
            // strokes there; the game writes none, so it reads as a blank.
            line += character == '_' ? ' ' : character;
        }
        std::size_t const first = line.find_first_not_of(' ');
        line = first == std::string::npos
                   ? ""
                   : line.substr(first, line.find_last_not_of(' ') + 1 - first);
    }
    return text;
}

}  // namespace runes
