// Glyph recognition by exact bitmap match against the font. A cell's pixel rows are read eight
// attribute bytes at a time, since the terminal reads all 2,000 cells before every key wait.
#include "display/cell_reader.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

namespace runes {
namespace {

using GlyphEntry = std::pair<Glyph, char>;
using PixelRow = std::uint64_t;  // the eight attribute bytes of one pixel row of a cell

constexpr PixelRow k_low_bits = 0x0101010101010101;
constexpr PixelRow k_high_bits = 0x8080808080808080;
constexpr std::uint8_t k_whole_row = 0xFF;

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

// Attributes are at most 15, so adding 0x7F to a byte sets its top bit exactly when it is lit.
PixelRow lit_bytes(PixelRow row) {
    return (row + 0x7F * k_low_bits) & k_high_bits;
}

// The top bit of byte i (pixel i, left to right) becomes bit 7 - i, as a glyph row has it.
std::uint8_t lit_bits(PixelRow lit) {
    return static_cast<std::uint8_t>(((lit >> 7) * 0x8040201008040201) >> 56);
}

// The attribute of the lowest lit byte of a row that has one.
int first_attribute(PixelRow row) {
    while ((row & 0xFF) == 0)
        row >>= 8;
    return static_cast<int>(row & 0xFF);
}

int most_used_attribute(std::array<PixelRow, k_cell_height> const& rows) {
    std::array<int, k_palette_size> uses{};
    for (PixelRow row : rows)
        for (int byte = 0; byte < k_cell_width; ++byte)
            ++uses[static_cast<std::size_t>((row >> (8 * byte)) & 0x0F)];
    auto const most_used = std::max_element(uses.begin() + 1, uses.end());
    return static_cast<int>(most_used - uses.begin());
}

bool is_a_line_across(Glyph const& ink) {
    int const lit_rows =
        static_cast<int>(std::count_if(ink.begin(), ink.end(), [](auto bits) { return bits; }));
    return lit_rows == 1 && std::find(ink.begin(), ink.end(), k_whole_row) != ink.end();
}

std::optional<char> glyph_character(Glyph const& ink) {
    auto const& index = glyph_index();
    auto const found = std::lower_bound(index.begin(), index.end(), GlyphEntry{ink, '\0'});
    if (found == index.end() || found->first != ink) return std::nullopt;
    return found->second;
}

}  // namespace

CellReading read_cell_ink(Screen const& screen, Cell cell) {
    std::uint8_t const* const pixels = screen.pixels().data();
    std::size_t const left = static_cast<std::size_t>(cell.column - 1) * k_cell_width;
    std::size_t const top = static_cast<std::size_t>(cell.row - 1) * k_cell_height;
    std::array<PixelRow, k_cell_height> rows{};
    PixelRow any = 0;
    for (std::size_t y = 0; y < rows.size(); ++y) {
        std::memcpy(&rows[y], pixels + (top + y) * k_screen_width + left, sizeof(PixelRow));
        any |= rows[y];
    }
    CellReading reading{{CellKind::blank, ' ', 0}, {}};
    if (any == 0) return reading;

    auto const first_lit = std::find_if(rows.begin(), rows.end(), [](PixelRow r) { return r; });
    int const colour = first_attribute(*first_lit);
    PixelRow const same_colour = static_cast<PixelRow>(colour) * k_low_bits;
    bool one_colour = true;
    for (std::size_t y = 0; y < rows.size(); ++y) {
        PixelRow const lit = lit_bytes(rows[y]);
        reading.ink[y] = lit_bits(lit);
        one_colour = one_colour && rows[y] == (same_colour & ((lit >> 7) * 0xFF));
    }
    if (one_colour && !is_a_line_across(reading.ink))
        if (std::optional<char> const character = glyph_character(reading.ink)) {
            reading.content = {CellKind::text, *character, colour};
            return reading;
        }
    reading.content = {CellKind::graphics, ' ', one_colour ? colour : most_used_attribute(rows)};
    return reading;
}

CellContent read_cell(Screen const& screen, Cell cell) {
    return read_cell_ink(screen, cell).content;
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

}  // namespace runes
