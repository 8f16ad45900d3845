// Cells are read from the pixels alone, so the terminal shows whatever the game drew. Escape
// sequences are the common ECMA-48 ones every terminal emulator understands.
#include "platform/terminal_picture.hpp"

#include <algorithm>
#include <bit>
#include <span>

#include "display/cell_reader.hpp"

namespace runes {
namespace {

// Braille dot bits by dot row (top to bottom), left column in the high nibble of a pixel row.
constexpr std::uint8_t k_left_dots[4] = {0x01, 0x02, 0x04, 0x40};
constexpr std::uint8_t k_right_dots[4] = {0x08, 0x10, 0x20, 0x80};
constexpr std::uint8_t k_whole_row = 0xFF;

// The dots whose quarter of the rows (and half of the width) hold a lit pixel. A cell's 14 rows
// split 4-3-4-3; the 28 rows of a folded pair 7-7-7-7.
std::uint8_t braille_dots(std::span<std::uint8_t const> rows) {
    std::uint8_t dots = 0;
    for (std::size_t y = 0; y < rows.size(); ++y) {
        std::size_t const dot_row = y * 4 / rows.size();
        if (rows[y] & 0xF0) dots |= k_left_dots[dot_row];
        if (rows[y] & 0x0F) dots |= k_right_dots[dot_row];
    }
    return dots;
}

int lit_pixels(std::span<std::uint8_t const> rows) {
    int count = 0;
    for (std::uint8_t const row : rows)
        count += std::popcount(row);
    return count;
}

StandInFont stand_in_font(CharacterSet characters) {
    return characters == CharacterSet::console ? StandInFont::console : StandInFont::ascii;
}

}  // namespace

PictureReader::PictureReader(CharacterSet characters) : m_characters(characters) {
    if (characters != CharacterSet::braille) m_stand_ins.emplace(stand_in_font(characters));
}

char32_t PictureReader::graphics_character(Glyph const& ink, int pixel_rows) const {
    std::span<std::uint8_t const> const rows(ink.data(), static_cast<std::size_t>(pixel_rows));
    if (m_stand_ins) return m_stand_ins->character_for(ink);
    bool const filled = std::all_of(rows.begin(), rows.end(), [](auto r) { return r == k_whole_row; });
    return filled ? k_full_block : k_braille_blank + braille_dots(rows);
}

TerminalCell PictureReader::cell(Screen const& screen, Cell cell) const {
    Palette const& palette = screen.palette();
    Rgb const background = display_colour_rgb(palette[0]);
    CellReading const reading = read_cell_ink(screen, cell);
    CellContent const& content = reading.content;
    Rgb const foreground = display_colour_rgb(palette[static_cast<std::size_t>(content.colour)]);
    switch (content.kind) {
        case CellKind::blank:
            return {U' ', background, background};
        case CellKind::text:
            return {static_cast<char32_t>(content.character), foreground, background};
        case CellKind::graphics:
            break;
    }
    return {graphics_character(reading.ink, k_cell_height), foreground, background};
}

// The two cells' 28 pixel rows as one cell; for stand-ins, pairs of rows are taken together.
TerminalCell PictureReader::folded_cell(Screen const& screen, int column) const {
    Palette const& palette = screen.palette();
    Rgb const background = display_colour_rgb(palette[0]);
    CellReading const upper = read_cell_ink(screen, {k_text_rows - 1, column});
    CellReading const lower = read_cell_ink(screen, {k_text_rows, column});
    int const upper_ink = lit_pixels(upper.ink), lower_ink = lit_pixels(lower.ink);
    if (upper_ink + lower_ink == 0) return {U' ', background, background};
    int const colour = (upper_ink >= lower_ink ? upper : lower).content.colour;
    Rgb const foreground = display_colour_rgb(palette[static_cast<std::size_t>(colour)]);
    if (m_stand_ins) {
        Glyph halved{};
        for (std::size_t y = 0; y < halved.size(); ++y) {
            Glyph const& half = y < halved.size() / 2 ? upper.ink : lower.ink;
            std::size_t const from = 2 * y % halved.size();
            halved[y] = static_cast<std::uint8_t>(half[from] | half[from + 1]);
        }
        return {m_stand_ins->character_for(halved), foreground, background};
    }
    std::array<std::uint8_t, 2 * k_cell_height> rows{};
    std::copy(upper.ink.begin(), upper.ink.end(), rows.begin());
    std::copy(lower.ink.begin(), lower.ink.end(), rows.begin() + k_cell_height);
    bool const filled = std::all_of(rows.begin(), rows.end(), [](auto r) { return r == k_whole_row; });
    return {filled ? k_full_block : k_braille_blank + braille_dots(rows), foreground, background};
}

TerminalPicture PictureReader::read(Screen const& screen) const {
    TerminalPicture picture;
    for (int row = 1; row <= k_text_rows; ++row)
        for (int column = 1; column <= k_text_columns; ++column)
            picture.at(row, column) = cell(screen, {row, column});
    for (int column = 1; column <= k_text_columns; ++column)
        picture.folded_row[static_cast<std::size_t>(column - 1)] = folded_cell(screen, column);
    return picture;
}

void PictureEncoder::forget(int top_row, int left_column) {
    m_shown.reset();
    m_top_row = top_row;
    m_left_column = left_column;
    m_cursor.reset();
    m_foreground.reset();
    m_background.reset();
}

std::string PictureEncoder::encode(TerminalPicture const& picture, RowLayout layout) {
    if (m_shown && m_shown_layout != layout) m_shown.reset();
    std::string out;
    for (int row = 1; row <= rows_of(layout); ++row) {
        for (int column = 1; column <= k_text_columns; ++column) {
            TerminalCell const& cell = picture.at(row, column, layout);
            if (m_shown && m_shown->at(row, column, layout) == cell) continue;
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
    m_shown_layout = layout;
    return out;
}

void PictureEncoder::move_to(std::string& out, int row, int column) {
    if (m_cursor == Cell{row, column}) return;
    out += "\x1b[";
    out += std::to_string(m_top_row + row - 1);
    out += ';';
    out += std::to_string(m_left_column + column - 1);
    out += 'H';
    m_cursor = Cell{row, column};
}

void PictureEncoder::set_colours(std::string& out, TerminalCell const& cell) {
    if (m_depth == ColourDepth::none) return;
    // A blank shows only its background, so it keeps whatever foreground is set.
    bool const new_foreground = cell.character != U' ' && m_foreground != cell.foreground;
    bool const new_background = m_background != cell.background;
    if (!new_foreground && !new_background) return;
    out += "\x1b[";
    if (new_foreground) append_colour(out, cell.foreground, m_depth, Layer::foreground);
    if (new_foreground && new_background) out += ';';
    if (new_background) append_colour(out, cell.background, m_depth, Layer::background);
    out += 'm';
    if (new_foreground) m_foreground = cell.foreground;
    m_background = cell.background;
}

std::string too_small_message(int rows, int columns) {
    std::string const size = std::to_string(columns) + " x " + std::to_string(rows);
    std::string const wanted[] = {
        "runes needs a terminal of 80 x 24; this one is " + size + ". q quits",
        "runes needs at least 80 x 24; q quits",
        "needs 80 x 24; q quits",
        "q quits",
    };
    std::string message = wanted[3].substr(0, static_cast<std::size_t>(std::max(columns, 0)));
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
