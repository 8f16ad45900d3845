// Reads the screen back as text: which cells hold exactly one glyph of the font in one colour.
// Used by the terminal platform to send text as text, by the page for screen readers, by tests.
#pragma once

#include <array>
#include <string>

#include "display/font_8x14.hpp"
#include "display/screen.hpp"

namespace runes {

enum class CellKind {
    blank,    // every pixel at attribute 0
    text,     // exactly one glyph of the font, in one colour, on attribute 0
    graphics  // anything else: lines, fills, strokes, text with graphics over it
};

struct CellContent {
    CellKind kind;
    char character;  // the glyph's character for text, ' ' otherwise
    int colour;      // the glyph's attribute for text; for graphics the most used non-zero one
    friend bool operator==(CellContent, CellContent) = default;
};

CellContent read_cell(Screen const& screen, Cell cell);

// What a cell holds, and which of its pixels are lit (not attribute 0), laid out as a glyph is.
struct CellReading {
    CellContent content;
    Glyph ink;
    bool one_colour = true;  // every lit pixel has the same attribute
};

// A line across the whole width of a cell is a line, even where it matches the underscore.
CellReading read_cell_ink(Screen const& screen, Cell cell);

// Which cells of a text row have a lit pixel (entry c - 1 for column c), read a row at a time.
using RowCells = std::array<bool, k_text_columns>;
RowCells lit_cells(Screen const& screen, int row);

// Every pixel of the cell at attribute 0.
bool cell_is_blank(Screen const& screen, Cell cell);

// The characters of `length` cells from `start` along the row; blanks read as ' ', graphics '#'.
std::string read_text(Screen const& screen, Cell start, int length);

// The text of every row, for readers who cannot see the picture: graphics read as blanks and
// each row's leading and trailing blanks are dropped, so a row without text is empty.
using ScreenText = std::array<std::string, k_text_rows>;
ScreenText read_screen_text(Screen const& screen);

}  // namespace runes
