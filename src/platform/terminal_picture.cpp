// Cells are read from the pixels alone, so the terminal shows whatever the game drew. Escape
// sequences are the common ECMA-48 ones every terminal emulator understands.
#include "platform/terminal_picture.hpp"

#include <algorithm>
#include <bit>

#include "display/cell_reader.hpp"

namespace runes {
namespace {

// The 16 standard terminal colours in their usual order, as the PC shows them.
constexpr std::array<Rgb, 16> k_standard_colours = {{
    {0x00, 0x00, 0x00},
    {0xAA, 0x00, 0x00},
    {0x00, 0xAA, 0x00},
    {0xAA, 0x55, 0x00},
    {0x00, 0x00, 0xAA},
    {0xAA, 0x00, 0xAA},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0xFF, 0x55, 0x55},
    {0x55, 0xFF, 0x55},
    {0xFF, 0xFF, 0x55},
    {0x55, 0x55, 0xFF},
    {0xFF, 0x55, 0xFF},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF},
}};

// Braille dot bits by dot column (left, right) and dot row (top to bottom).
constexpr std::uint8_t k_dot_bits[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};

constexpr std::uint8_t k_all_dots = 0xFF;

struct CellInk {
    std::uint8_t dots = 0;
    bool filled = true;  // every pixel lit
};

CellInk cell_ink(Screen const& screen, Cell cell) {
    int const left = (cell.column - 1) * k_cell_width;
    int const top = (cell.row - 1) * k_cell_height;
    CellInk ink;
    for (int y = 0; y < k_cell_height; ++y) {
        // Rows split 4-3-4-3, so each dot row stands for a quarter of the cell's height.
        int const dot_row = y * 4 / k_cell_height;
        for (int x = 0; x < k_cell_width; ++x) {
            bool const lit = screen.attribute({left + x, top + y}) != 0;
            if (lit) ink.dots |= k_dot_bits[x / 4][dot_row];
            ink.filled = ink.filled && lit;
        }
    }
    return ink;
}

// Which dot rows of one dot column are raised, as bits 0 (top) to 3 (bottom).
unsigned column_rows(std::uint8_t dots, int column) {
    unsigned rows = 0;
    for (int row = 0; row < 4; ++row)
        if (dots & k_dot_bits[column][row]) rows |= 1u << row;
    return rows;
}

int top_row(unsigned rows) {
    return std::countr_zero(rows);
}
int bottom_row(unsigned rows) {
    return 31 - std::countl_zero(rows);
}

}  // namespace

char ascii_stand_in(std::uint8_t dots) {
    unsigned const left = column_rows(dots, 0);
    unsigned const right = column_rows(dots, 1);
    unsigned const rows = left | right;
    if (dots == 0) return ' ';
    if (dots == k_all_dots) return '#';
    if (std::popcount(dots) == 1) return '.';
    if (std::popcount(rows) == 1) return rows == 0b1000 ? '_' : '-';
    if (left == 0 || right == 0) return '|';
    if (left == right) return '=';  // lines across, one above the other
    if (bottom_row(left) < top_row(right)) return '\\';
    if (bottom_row(right) < top_row(left)) return '/';
    return '+';
}

TerminalCell terminal_cell(Screen const& screen, Cell cell, CharacterSet characters) {
    Palette const& palette = screen.palette();
    Rgb const background = display_colour_rgb(palette[0]);
    CellContent const content = read_cell(screen, cell);
    Rgb const foreground = display_colour_rgb(palette[static_cast<std::size_t>(content.colour)]);
    switch (content.kind) {
        case CellKind::blank:
            return {U' ', background, background};
        case CellKind::text:
            return {static_cast<char32_t>(content.character), foreground, background};
        case CellKind::graphics:
            break;
    }
    CellInk const ink = cell_ink(screen, cell);
    if (characters == CharacterSet::ascii)
        return {static_cast<char32_t>(ascii_stand_in(ink.filled ? k_all_dots : ink.dots)),
                foreground, background};
    return {ink.filled ? k_full_block : k_braille_blank + ink.dots, foreground, background};
}

TerminalPicture terminal_picture(Screen const& screen, CharacterSet characters) {
    TerminalPicture picture{};
    for (int row = 1; row <= k_text_rows; ++row)
        for (int column = 1; column <= k_text_columns; ++column)
            picture[static_cast<std::size_t>((row - 1) * k_text_columns + column - 1)] =
                terminal_cell(screen, {row, column}, characters);
    return picture;
}

int nearest_standard_colour(Rgb colour) {
    auto distance = [colour](Rgb other) {
        auto square = [](int a, int b) { return (a - b) * (a - b); };
        return square(colour.red, other.red) + square(colour.green, other.green) +
               square(colour.blue, other.blue);
    };
    auto const nearest =
        std::min_element(k_standard_colours.begin(), k_standard_colours.end(),
                         [&distance](Rgb a, Rgb b) { return distance(a) < distance(b); });
    return static_cast<int>(nearest - k_standard_colours.begin());
}

void PictureEncoder::forget(int top_row, int left_column) {
    m_shown.reset();
    m_top_row = top_row;
    m_left_column = left_column;
    m_cursor.reset();
    m_foreground.reset();
    m_background.reset();
}

std::string PictureEncoder::encode(TerminalPicture const& picture) {
    std::string out;
    for (int row = 1; row <= k_text_rows; ++row) {
        for (int column = 1; column <= k_text_columns; ++column) {
            auto const index = static_cast<std::size_t>((row - 1) * k_text_columns + column - 1);
            TerminalCell const& cell = picture[index];
            if (m_shown && (*m_shown)[index] == cell) continue;
            move_to(out, row, column);
            set_colours(out, cell);
            append_utf8(out, cell.character);
            // With autowrap off the cursor stays put on the terminal's last column.
            if (column < k_text_columns)
                m_cursor = Cell{row, column + 1};
            else
                m_cursor.reset();
        }
    }
    m_shown = picture;
    return out;
}

void PictureEncoder::move_to(std::string& out, int row, int column) {
    if (m_cursor == Cell{row, column}) return;
    out += "\x1b[" + std::to_string(m_top_row + row - 1) + ';' +
           std::to_string(m_left_column + column - 1) + 'H';
    m_cursor = Cell{row, column};
}

void PictureEncoder::set_colours(std::string& out, TerminalCell const& cell) {
    // A blank shows only its background, so it keeps whatever foreground is set.
    bool const new_foreground = cell.character != U' ' && m_foreground != cell.foreground;
    bool const new_background = m_background != cell.background;
    if (!new_foreground && !new_background) return;
    out += "\x1b[";
    if (new_foreground) append_colour(out, cell.foreground, false);
    if (new_foreground && new_background) out += ';';
    if (new_background) append_colour(out, cell.background, true);
    out += 'm';
    if (new_foreground) m_foreground = cell.foreground;
    m_background = cell.background;
}

void PictureEncoder::append_colour(std::string& out, Rgb colour, bool background) const {
    if (m_depth == ColourDepth::truecolour) {
        out += background ? "48;2;" : "38;2;";
        out += std::to_string(colour.red) + ';' + std::to_string(colour.green) + ';' +
               std::to_string(colour.blue);
        return;
    }
    int const index = nearest_standard_colour(colour);
    int const base = (background ? 40 : 30) + (index >= 8 ? 60 : 0);
    out += std::to_string(base + index % 8);
}

std::string too_small_message(int rows, int columns) {
    std::string const wanted[] = {
        "runes needs a terminal of 80 x 25; this one is " + std::to_string(columns) + " x " +
            std::to_string(rows),
        "runes needs at least 80 x 25",
        "80 x 25",
    };
    std::string message = wanted[2].substr(0, static_cast<std::size_t>(std::max(columns, 0)));
    for (std::string const& text : wanted) {
        if (static_cast<int>(text.size()) <= columns) {
            message = text;
            break;
        }
    }
    int const column = 1 + (columns - static_cast<int>(message.size())) / 2;
    int const row = 1 + (rows - 1) / 2;
    return "\x1b[0m\x1b[2J\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H' +
           message;
}

void append_utf8(std::string& out, char32_t character) {
    auto byte = [&out](unsigned value) { out += static_cast<char>(value); };
    if (character < 0x80) {
        byte(character);
    } else if (character < 0x800) {
        byte(0xC0 | (character >> 6));
        byte(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        byte(0xE0 | (character >> 12));
        byte(0x80 | ((character >> 6) & 0x3F));
        byte(0x80 | (character & 0x3F));
    } else {
        byte(0xF0 | (character >> 18));
        byte(0x80 | ((character >> 12) & 0x3F));
        byte(0x80 | ((character >> 6) & 0x3F));
        byte(0x80 | (character & 0x3F));
    }
}

}  // namespace runes
