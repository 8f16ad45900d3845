// The screen as terminal cells (text as text, graphics as Braille dots or stand-in characters),
// and the escape sequences that bring a terminal from the last picture sent to the next.
// Used by terminal.*
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "display/cell_reader.hpp"
#include "display/screen.hpp"
#include "platform/terminal/terminal_colours.hpp"
#include "platform/terminal/terminal_stand_ins.hpp"

namespace runes {

// How the picture's graphics are drawn: Braille patterns (any UTF-8 terminal but the Linux
// console), the Linux console's box drawing and blocks, or plain ASCII.
enum class CharacterSet { braille, console, ascii };

// How the 25 text rows fall on the terminal's rows. The game writes nothing below row 23, so a
// terminal of 24 rows shows rows 24 and 25, which hold only lines, together in its last row.
enum class RowLayout { full, folded };
inline constexpr int k_folded_rows = 24;

constexpr int rows_of(RowLayout layout) {
    return layout == RowLayout::full ? k_text_rows : k_folded_rows;
}

// How a terminal of that size shows the picture; nullopt when it is too small for it.
std::optional<RowLayout> row_layout(int rows, int columns);

// The terminal cell of the picture's top left corner: a larger terminal shows it in its middle.
Cell picture_origin(int rows, int columns, RowLayout layout);

// One of the display's 64 colours (display_colour_rgb), six bits where its Rgb takes 24.
struct DisplayColour {
    std::uint8_t number;
    Rgb rgb() const { return display_colour_rgb(number); }
    friend bool operator==(DisplayColour, DisplayColour) = default;
};

struct TerminalCell {
    char32_t character;  // a printable ASCII character, a Braille pattern or a stand-in
    DisplayColour foreground;
    DisplayColour background;
    friend bool operator==(TerminalCell, TerminalCell) = default;
};

inline constexpr int k_picture_cells = k_text_rows * k_text_columns;

// The 25 rows one to one, and the row that shows rows 24 and 25 together. Each cell is packed
// into 4 bytes (its character, which lies in the first two Unicode planes, and its two colours),
// for every hosted session keeps two pictures: 8 kB each, where cells as they are take 17 kB.
class TerminalPicture {
public:
    // The cell at a terminal row and column of the layout.
    TerminalCell at(int row, int column, RowLayout layout = RowLayout::full) const {
        return unpacked(word(row, column, layout));
    }
    void set(int row, int column, TerminalCell cell) { word(row, column) = packed(cell); }
    void fill(TerminalCell cell) {
        m_cells.fill(packed(cell));
        m_folded_row.fill(packed(cell));
    }
    void set_folded(int column, TerminalCell cell) {
        word(k_folded_rows, column, RowLayout::folded) = packed(cell);
    }
    bool same_at(TerminalPicture const& other, int row, int column, RowLayout layout) const {
        return word(row, column, layout) == other.word(row, column, layout);
    }
    friend bool operator==(TerminalPicture const&, TerminalPicture const&) = default;

private:
    static constexpr int k_character_bits = 17;
    static constexpr int k_colour_bits = 6;
    static std::uint32_t packed(TerminalCell cell);
    static TerminalCell unpacked(std::uint32_t word);
    std::uint32_t const& word(int row, int column, RowLayout layout = RowLayout::full) const {
        if (layout == RowLayout::folded && row == k_folded_rows)
            return m_folded_row[static_cast<std::size_t>(column - 1)];
        return m_cells[static_cast<std::size_t>((row - 1) * k_text_columns + column - 1)];
    }
    std::uint32_t& word(int row, int column, RowLayout layout = RowLayout::full) {
        return const_cast<std::uint32_t&>(std::as_const(*this).word(row, column, layout));
    }

    std::array<std::uint32_t, k_picture_cells> m_cells{};
    std::array<std::uint32_t, k_text_columns> m_folded_row{};
};

inline constexpr char32_t k_braille_blank = 0x2800;
inline constexpr char32_t k_full_block = 0x2588;

// Reads pictures off the screen: text cells as their character; every other lit cell as the
// Braille pattern whose dots cover its lit pixels (the full block when all are lit) or as its
// stand-in; colours through the screen's palette.
class PictureReader {
public:
    explicit PictureReader(CharacterSet characters);

    TerminalPicture read(Screen const& screen) const;
    // Over a picture read before: no second picture on the stack, no copy of it.
    void read(Screen const& screen, TerminalPicture& picture) const;
    TerminalCell cell(Screen const& screen, Cell cell) const;

private:
    using PaletteColours = std::array<DisplayColour, k_palette_size>;
    TerminalCell read_cell(Screen const& screen, Cell cell, PaletteColours const& colours) const;
    std::optional<TerminalCell> lines_over_fill(Screen const& screen, Cell cell,
                                                PaletteColours const& colours) const;
    TerminalCell folded_cell(Screen const& screen, int column, PaletteColours const& colours) const;
    char32_t graphics_character(Glyph const& ink) const;

    std::optional<StandIns> m_stand_ins;  // for every character set but Braille
};

// Remembers what the terminal shows and writes only the cells that differ from it.
class PictureEncoder {
public:
    explicit PictureEncoder(ColourDepth depth) : m_depth(depth) {}

    // The terminal's screen is unknown or cleared: the next picture is written whole, its top
    // left cell at the 1-based terminal row and column given.
    void forget(int top_row = 1, int left_column = 1);
    // Escape sequences and characters for the cells that changed; empty when none did.
    std::string encode(TerminalPicture const& picture, RowLayout layout = RowLayout::full);

private:
    // Where the terminal's cursor stands and which colours it has set; unknown after a reset,
    // and the cursor after the last column.
    struct Pen {
        std::optional<Cell> cursor;
        std::optional<DisplayColour> foreground;
        std::optional<DisplayColour> background;
    };

    struct ColourCode {
        DisplayColour colour;
        Layer layer;
        std::string code;
    };

    int changed_cells(TerminalPicture const& picture, RowLayout layout) const;
    std::string write_cells(TerminalPicture const& picture, RowLayout layout);
    char* move_to(char* out, int row, int column);
    char* set_colours(char* out, TerminalCell const& cell);
    std::string const& colour_code(DisplayColour colour, Layer layer);

    ColourDepth m_depth;
    std::vector<ColourCode> m_codes;
    std::optional<TerminalPicture> m_shown;
    RowLayout m_shown_layout = RowLayout::full;
    int m_top_row = 1;
    int m_left_column = 1;
    Pen m_pen;
};

// What the terminal shows while it is too small for the picture: one centred line on a cleared
// screen in the terminal's own colours, saying what it needs and how to leave.
std::string too_small_message(int rows, int columns);
// The message's words alone, for a console that is not written with escape sequences.
std::string too_small_text(int rows, int columns);
// Whether a key typed at that message leaves the game: q, Q or Ctrl+C.
bool quits_too_small_message(unsigned char key);

}  // namespace runes
