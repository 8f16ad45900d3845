// Glyph recognition by exact bitmap match against the font. A cell's pixel rows are read eight
// attribute bytes at a time, since the terminal reads all 2,000 cells before every key wait.
#include "display/cell_reader.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

namespace runes {
namespace {

using PixelRow = std::uint64_t;  // the eight attribute bytes of one pixel row of a cell
static_assert(std::endian::native == std::endian::little, "pixel i of a row is byte i of a word");

constexpr PixelRow k_low_bits = 0x0101010101010101;
constexpr PixelRow k_high_bits = 0x8080808080808080;
constexpr std::uint8_t k_whole_row = 0xFF;

// A glyph's 14 rows as one number, for quick comparisons.
using GlyphKey = std::pair<std::uint64_t, std::uint64_t>;

GlyphKey key_of(Glyph const& glyph) {
    GlyphKey key{};
    std::memcpy(&key.first, glyph.data(), 8);
    std::memcpy(&key.second, glyph.data() + 8, glyph.size() - 8);
    return key;
}

// The printable glyphs in an open-addressed table of twice and more their number: a cell's
// bitmap is found in a probe or two, and most graphics find an empty slot at once. A slot holds
// the character alone, its bitmap is the font's: 256 bytes in every session, not 6 kB.
constexpr std::size_t k_glyph_slots = 256;
using GlyphTable = std::array<char, k_glyph_slots>;  // '\0' marks an empty slot

std::size_t slot_of(GlyphKey const& key) {
    std::uint64_t const mixed = key.first * 0x9E3779B97F4A7C15 ^ key.second * 0xC2B2AE3D27D4EB4F;
    return static_cast<std::size_t>(mixed >> 56);
}

GlyphKey key_of(char character) {
    return key_of(glyph_for(static_cast<unsigned char>(character)));
}

GlyphTable glyph_table() {
    GlyphTable table{};
    for (int c = k_first_glyph + 1; c <= k_last_glyph; ++c) {
        std::size_t slot = slot_of(key_of(static_cast<char>(c)));
        while (table[slot] != '\0')
            slot = (slot + 1) % k_glyph_slots;
        table[slot] = static_cast<char>(c);
    }
    return table;
}

GlyphTable const& glyph_index() {
    static GlyphTable const table = glyph_table();
    return table;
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

// The top bit of each byte of the row that holds the attribute.
PixelRow equal_bytes(PixelRow row, int attribute) {
    return ~lit_bytes(row ^ (static_cast<PixelRow>(attribute) * k_low_bits)) & k_high_bits;
}

// Whole bytes where the top bits are set.
PixelRow byte_mask(PixelRow top_bits) {
    return (top_bits >> 7) * 0xFF;
}

// How many bytes have their top bit set, summed by a multiply.
int top_bit_count(PixelRow top_bits) {
    return static_cast<int>(((top_bits >> 7) * k_low_bits) >> 56);
}

// Most cells with more than one colour have two (a figure over a frame): those are counted by
// word; anything else byte by byte.
int most_used_attribute(std::array<PixelRow, k_cell_height> const& rows, int first) {
    int lit = 0, first_uses = 0;
    PixelRow others = 0;  // the lit bytes that are not of the first colour, over every row
    for (PixelRow const row : rows) {
        PixelRow const same = equal_bytes(row, first);
        lit += top_bit_count(lit_bytes(row));
        first_uses += top_bit_count(same);
        others |= row & ~byte_mask(same);
    }
    if (others == 0) return first;
    int const second = first_attribute(others);
    int second_uses = 0;
    for (PixelRow const row : rows)
        second_uses += top_bit_count(equal_bytes(row, second));
    // Ties go to the lower attribute, as in the count below.
    if (first_uses + second_uses == lit)
        return first_uses != second_uses ? (first_uses > second_uses ? first : second)
                                         : std::min(first, second);
    std::array<int, k_palette_size> uses{};
    for (PixelRow const row : rows)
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

std::optional<char> glyph_character(GlyphKey const& key) {
    GlyphTable const& table = glyph_index();
    for (std::size_t slot = slot_of(key); table[slot] != '\0'; slot = (slot + 1) % k_glyph_slots)
        if (key_of(table[slot]) == key) return table[slot];
    return std::nullopt;
}

std::uint8_t const* band_start(Screen const& screen, int row) {
    return screen.pixels().data() +
           static_cast<std::size_t>(row - 1) * k_cell_height * k_screen_width;
}

}  // namespace

CellReading read_cell_ink(Screen const& screen, Cell cell) {
    std::uint8_t const* pixel =
        band_start(screen, cell.row) + static_cast<std::size_t>(cell.column - 1) * k_cell_width;
    std::array<PixelRow, k_cell_height> rows;
    PixelRow any = 0;
#pragma GCC unroll 14
    for (PixelRow& row : rows) {
        std::memcpy(&row, pixel, sizeof row);
        any |= row;
        pixel += k_screen_width;
    }
    CellReading reading{{CellKind::blank, ' ', 0}, {}, true};
    if (any == 0) return reading;

    auto const first_lit = std::find_if(rows.begin(), rows.end(), [](PixelRow r) { return r; });
    int const colour = first_attribute(*first_lit);
    PixelRow const same_colour = static_cast<PixelRow>(colour) * k_low_bits;
    PixelRow other_colours = 0;
    GlyphKey key{};  // built alongside the glyph, as its bytes lie in memory
#pragma GCC unroll 14
    for (std::size_t y = 0; y < rows.size(); ++y) {
        PixelRow const lit = lit_bytes(rows[y]);
        std::uint8_t const bits = lit_bits(lit);
        reading.ink[y] = bits;
        (y < 8 ? key.first : key.second) |= static_cast<std::uint64_t>(bits) << (8 * (y % 8));
        other_colours |= rows[y] ^ (same_colour & byte_mask(lit));
    }
    bool const one_colour = other_colours == 0;
    reading.one_colour = one_colour;
    if (one_colour && !is_a_line_across(reading.ink))
        if (std::optional<char> const character = glyph_character(key)) {
            reading.content = {CellKind::text, *character, colour};
            return reading;
        }
    reading.content = {CellKind::graphics, ' ',
                       one_colour ? colour : most_used_attribute(rows, colour)};
    return reading;
}

// The pixel rows of the band are OR-ed word by word: one pass over memory the cache holds.
RowCells lit_cells(Screen const& screen, int row) {
    std::uint8_t const* pixel = band_start(screen, row);
    std::array<PixelRow, k_text_columns> any{};
    for (int y = 0; y < k_cell_height; ++y, pixel += k_screen_width) {
        for (std::size_t column = 0; column < any.size(); ++column) {
            PixelRow word;
            std::memcpy(&word, pixel + column * k_cell_width, sizeof word);
            any[column] |= word;
        }
    }
    RowCells lit{};
    for (std::size_t column = 0; column < any.size(); ++column)
        lit[column] = any[column] != 0;
    return lit;
}

bool cell_is_blank(Screen const& screen, Cell cell) {
    std::uint8_t const* pixel =
        screen.pixels().data() +
        static_cast<std::size_t>(cell.row - 1) * k_cell_height * k_screen_width +
        static_cast<std::size_t>(cell.column - 1) * k_cell_width;
    PixelRow any = 0;
    for (int y = 0; y < k_cell_height; ++y, pixel += k_screen_width) {
        PixelRow row;
        std::memcpy(&row, pixel, sizeof row);
        any |= row;
    }
    return any == 0;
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

ScreenText read_screen_text(Screen const& screen) {
    ScreenText text;
    for (int row = 1; row <= k_text_rows; ++row) {
        std::string& line = text[static_cast<std::size_t>(row - 1)];
        for (int column = 1; column <= k_text_columns; ++column) {
            // Graphics read as blanks; the underscore's glyph among them, since a line across
            // a cell is a line (the game writes no underscore).
            line += read_cell(screen, {row, column}).character;
        }
        std::size_t const first = line.find_first_not_of(' ');
        line = first == std::string::npos
                   ? ""
                   : line.substr(first, line.find_last_not_of(' ') + 1 - first);
    }
    return text;
}

}  // namespace runes
