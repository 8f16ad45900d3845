// Cells are read from the pixels alone, so the terminal shows whatever the game drew. Escape
// sequences are the common ECMA-48 ones every terminal emulator understands.
#include "platform/terminal/terminal_picture.hpp"

#include <algorithm>
#include <bit>
#include <span>
#include <string_view>
#include <utility>

#include "display/cell_reader.hpp"
#include "text/key_codes.hpp"
#include "text/utf8.hpp"

namespace runes {
namespace {

// Braille dot bits by dot row (top to bottom), left column in the high nibble of a pixel row.
constexpr std::uint8_t k_left_dots[4] = {0x01, 0x02, 0x04, 0x40};
constexpr std::uint8_t k_right_dots[4] = {0x08, 0x10, 0x20, 0x80};
constexpr std::uint8_t k_whole_row = 0xFF;

// The dots whose quarter of the rows (and half of the width) hold a lit pixel. A cell's 14 rows
// split 4-3-4-3; the 28 rows of a folded pair 7-7-7-7.
constexpr std::array<int, 5> k_cell_quarters = {0, 4, 7, 11, 14};

template <std::size_t Rows>
std::uint8_t braille_dots(std::array<std::uint8_t, Rows> const& rows,
                          std::array<int, 5> const& quarters) {
    std::array<std::uint8_t, 4> lit{};
#pragma GCC unroll 28
    for (std::size_t y = 0; y < Rows; ++y) {
        std::size_t const quarter = (y >= static_cast<std::size_t>(quarters[1])) +
                                    (y >= static_cast<std::size_t>(quarters[2])) +
                                    (y >= static_cast<std::size_t>(quarters[3]));
        lit[quarter] |= rows[y];
    }
    std::uint8_t dots = 0;
    for (std::size_t quarter = 0; quarter < 4; ++quarter) {
        if (lit[quarter] & 0xF0) dots |= k_left_dots[quarter];
        if (lit[quarter] & 0x0F) dots |= k_right_dots[quarter];
    }
    return dots;
}

int lit_pixels(Glyph const& ink) {
    int count = 0;
    for (std::uint8_t row : ink)
        for (; row; row &= static_cast<std::uint8_t>(row - 1))
            ++count;
    return count;
}

StandInFont stand_in_font(CharacterSet characters) {
    return characters == CharacterSet::console ? StandInFont::console : StandInFont::ascii;
}

}  // namespace

PictureReader::PictureReader(CharacterSet characters) {
    if (characters != CharacterSet::braille) m_stand_ins.emplace(stand_in_font(characters));
}

char32_t PictureReader::graphics_character(Glyph const& ink) const {
    if (m_stand_ins) return m_stand_ins->character_for(ink);
    bool const filled =
        std::all_of(ink.begin(), ink.end(), [](auto r) { return r == k_whole_row; });
    return filled ? k_full_block : k_braille_blank + braille_dots(ink, k_cell_quarters);
}

namespace {

using PaletteColours = std::array<DisplayColour, k_palette_size>;

PaletteColours palette_colours(Screen const& screen) {
    PaletteColours colours{};
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = DisplayColour{static_cast<std::uint8_t>(screen.palette()[i] & 0x3F)};
    return colours;
}

}  // namespace

TerminalCell PictureReader::cell(Screen const& screen, Cell cell) const {
    return read_cell(screen, cell, palette_colours(screen));
}

// Handed back in a register: a cell is 6 bytes.
TerminalCell PictureReader::read_cell(Screen const& screen, Cell cell,
                                      PaletteColours const& colours) const {
    CellReading const reading = read_cell_ink(screen, cell);
    CellContent const& content = reading.content;
    DisplayColour const background = colours[0];
    switch (content.kind) {
        case CellKind::blank:
            break;
        case CellKind::text:
            return {static_cast<char32_t>(content.character),
                    colours[static_cast<std::size_t>(content.colour)], background};
        case CellKind::graphics:
            if (!reading.one_colour)
                if (std::optional<TerminalCell> const lines =
                        lines_over_fill(screen, cell, colours))
                    return *lines;
            return {graphics_character(reading.ink),
                    colours[static_cast<std::size_t>(content.colour)], background};
    }
    return {U' ', background, background};
}

namespace {

// Whether the attribute's pixels in the cell are a piece of a fill: a solid rectangle, part of a
// patch of 3 x 3 pixels or more, its neighbours' edges taken in. A line is one pixel wide, and a
// letter that a dot was drawn over is no rectangle, so only a fill is both, even a fill whose
// part in this cell is a one-pixel sliver along its edge.
bool is_a_fill(Screen const& screen, Cell cell, std::size_t attribute) {
    int const left = (cell.column - 1) * k_cell_width;
    int const top = (cell.row - 1) * k_cell_height;
    auto is = [&](int x, int y) {
        return x >= 0 && x < k_screen_width && y >= 0 && y < k_screen_height &&
               static_cast<std::size_t>(screen.attribute({x, y})) == attribute;
    };
    int count = 0, first_x = k_cell_width, last_x = -1, first_y = k_cell_height, last_y = -1;
    for (int y = 0; y < k_cell_height; ++y)
        for (int x = 0; x < k_cell_width; ++x)
            if (is(left + x, top + y)) {
                ++count;
                first_x = std::min(first_x, x);
                last_x = std::max(last_x, x);
                first_y = std::min(first_y, y);
                last_y = std::max(last_y, y);
            }
    if (count == 0 || count != (last_x - first_x + 1) * (last_y - first_y + 1)) return false;
    auto solid = [&](int x0, int y0) {
        for (int y = y0; y < y0 + 3; ++y)
            for (int x = x0; x < x0 + 3; ++x)
                if (!is(x, y)) return false;
        return true;
    };
    for (int y = top - 2; y < top + k_cell_height; ++y)
        for (int x = left - 2; x < left + k_cell_width; ++x)
            if (solid(x, y)) return true;
    return false;
}

}  // namespace

// A cell where a fill meets lines of other colours, as a reading frame's fill meets the box
// around it: the lines are drawn in their colour, so that no fill covers a box's outline. Braille
// dots stand where their pixels do, so the fill is their background where it covers most of the
// cell; a stand-in's lines stand in the cell's middle, and a fill behind them would spill out of
// the box, so there the fill gives way to the screen's background.
std::optional<TerminalCell> PictureReader::lines_over_fill(Screen const& screen, Cell cell,
                                                           PaletteColours const& colours) const {
    int const left = (cell.column - 1) * k_cell_width;
    int const top = (cell.row - 1) * k_cell_height;
    std::array<int, k_palette_size> uses{};
    for (int y = 0; y < k_cell_height; ++y)
        for (int x = 0; x < k_cell_width; ++x)
            ++uses[static_cast<std::size_t>(screen.attribute({left + x, top + y}))];
    std::optional<std::size_t> fill;
    for (std::size_t attribute = 1; attribute < k_palette_size; ++attribute)
        if (uses[attribute] > 0 && (!fill || uses[attribute] > uses[*fill]) &&
            is_a_fill(screen, cell, attribute))
            fill = attribute;
    if (!fill) return std::nullopt;
    Glyph lines{};
    std::size_t line_colour = 0;
    for (int y = 0; y < k_cell_height; ++y)
        for (int x = 0; x < k_cell_width; ++x) {
            auto const attribute = static_cast<std::size_t>(screen.attribute({left + x, top + y}));
            if (attribute == 0 || attribute == *fill) continue;
            lines[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80 >> x);
            if (line_colour == 0 || uses[attribute] > uses[line_colour]) line_colour = attribute;
        }
    bool const mostly_fill = !m_stand_ins && 2 * uses[*fill] > k_cell_width * k_cell_height;
    return TerminalCell{graphics_character(lines), colours[line_colour],
                        mostly_fill ? colours[*fill] : colours[0]};
}

// The two cells' 28 pixel rows as one cell; for stand-ins, pairs of rows are taken together.
TerminalCell PictureReader::folded_cell(Screen const& screen, int column,
                                        PaletteColours const& colours) const {
    DisplayColour const background = colours[0];
    Cell const upper_cell{k_text_rows - 1, column}, lower_cell{k_text_rows, column};
    if (cell_is_blank(screen, upper_cell) && cell_is_blank(screen, lower_cell))
        return {U' ', background, background};
    CellReading const upper = read_cell_ink(screen, upper_cell);
    CellReading const lower = read_cell_ink(screen, lower_cell);
    int const colour =
        (lit_pixels(upper.ink) >= lit_pixels(lower.ink) ? upper : lower).content.colour;
    DisplayColour const foreground = colours[static_cast<std::size_t>(colour)];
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
    bool const filled =
        std::all_of(rows.begin(), rows.end(), [](auto r) { return r == k_whole_row; });
    constexpr std::array<int, 5> k_pair_quarters = {0, 7, 14, 21, 28};
    return {filled ? k_full_block : k_braille_blank + braille_dots(rows, k_pair_quarters),
            foreground, background};
}

TerminalPicture PictureReader::read(Screen const& screen) const {
    TerminalPicture picture;
    read(screen, picture);
    return picture;
}

void PictureReader::read(Screen const& screen, TerminalPicture& picture) const {
    PaletteColours const colours = palette_colours(screen);
    picture.fill({U' ', colours[0], colours[0]});
    for (int row = 1; row <= k_text_rows; ++row) {
        RowCells const lit = lit_cells(screen, row);
        for (int column = 1; column <= k_text_columns; ++column)
            if (lit[static_cast<std::size_t>(column - 1)])
                picture.set(row, column, read_cell(screen, {row, column}, colours));
    }
    for (int column = 1; column <= k_text_columns; ++column)
        picture.set_folded(column, folded_cell(screen, column, colours));
}

namespace {
constexpr std::uint32_t k_colour_mask = 0x3F;  // a display colour's six bits
}  // namespace

// A character beyond the first two planes, which no picture holds, would show as U+FFFD.
std::uint32_t TerminalPicture::packed(TerminalCell cell) {
    static_assert(k_colour_mask == (1u << k_colour_bits) - 1);
    std::uint32_t const character =
        cell.character < (1u << k_character_bits) ? cell.character : U'\uFFFD';
    return character | (cell.foreground.number & k_colour_mask) << k_character_bits |
           (cell.background.number & k_colour_mask) << (k_character_bits + k_colour_bits);
}

TerminalCell TerminalPicture::unpacked(std::uint32_t word) {
    return {
        word & ((1u << k_character_bits) - 1),
        {static_cast<std::uint8_t>(word >> k_character_bits & k_colour_mask)},
        {static_cast<std::uint8_t>(word >> (k_character_bits + k_colour_bits) & k_colour_mask)}};
}

void PictureEncoder::forget(int top_row, int left_column) {
    m_shown.reset();
    m_top_row = top_row;
    m_left_column = left_column;
    m_pen = Pen{};
}

namespace {

// The most one cell can take: a cursor move, both colours in 24-bit, a four-byte character.
constexpr std::ptrdiff_t k_most_bytes_per_cell = 64;
// Room for most pictures written whole in 24-bit colour (7 kB) before the string must grow.
constexpr std::size_t k_first_output_bytes = 8192;
// Above this share of changed cells the whole picture is written instead of the changes.
constexpr int k_rewrite_percent = 40;

char* put(char* out, std::string_view text) {
    return std::copy(text.begin(), text.end(), out);
}

char* put_decimal(char* out, int value) {
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

}  // namespace

// When much of the picture changes, writing it whole from the top is shorter than jumping from
// change to change, each jump a cursor move.
std::string PictureEncoder::encode(TerminalPicture const& picture, RowLayout layout) {
    if (m_shown && m_shown_layout != layout) m_shown.reset();
    if (m_shown &&
        changed_cells(picture, layout) * 100 > rows_of(layout) * k_text_columns * k_rewrite_percent)
        m_shown.reset();
    std::string bytes = write_cells(picture, layout);
    m_shown = picture;
    m_shown_layout = layout;
    return bytes;
}

int PictureEncoder::changed_cells(TerminalPicture const& picture, RowLayout layout) const {
    int changed = 0;
    for (int row = 1; row <= rows_of(layout); ++row)
        for (int column = 1; column <= k_text_columns; ++column)
            changed += !m_shown->same_at(picture, row, column, layout);
    return changed;
}

// Written straight into the string it returns, grown whenever the next cell might not fit: a
// buffer for the largest change there can be would be 128 kB of every session's memory.
std::string PictureEncoder::write_cells(TerminalPicture const& picture, RowLayout layout) {
    TerminalPicture const* const shown = m_shown ? &*m_shown : nullptr;
    std::string bytes(k_first_output_bytes, '\0');
    char* out = bytes.data();
    for (int row = 1; row <= rows_of(layout); ++row) {
        for (int column = 1; column <= k_text_columns; ++column) {
            if (shown && shown->same_at(picture, row, column, layout)) continue;
            TerminalCell const cell = picture.at(row, column, layout);
            if (bytes.data() + bytes.size() - out < k_most_bytes_per_cell) {
                std::size_t const used = static_cast<std::size_t>(out - bytes.data());
                bytes.resize(2 * bytes.size());
                out = bytes.data() + used;
            }
            out = move_to(out, row, column);
            out = set_colours(out, cell);
            out = write_utf8(out, cell.character);
            // With autowrap off the cursor stays put on the terminal's last column.
            if (column < k_text_columns)
                m_pen.cursor = Cell{row, column + 1};
            else
                m_pen.cursor.reset();
        }
    }
    bytes.resize(static_cast<std::size_t>(out - bytes.data()));
    return bytes;
}

char* PictureEncoder::move_to(char* out, int row, int column) {
    if (m_pen.cursor == Cell{row, column}) return out;
    out = put(out, "\x1b[");
    out = put_decimal(out, m_top_row + row - 1);
    *out++ = ';';
    out = put_decimal(out, m_left_column + column - 1);
    *out++ = 'H';
    m_pen.cursor = Cell{row, column};
    return out;
}

// The game shows a handful of colours, so each one's code is worked out once.
std::string const& PictureEncoder::colour_code(DisplayColour colour, Layer layer) {
    for (ColourCode const& known : m_codes)
        if (known.colour == colour && known.layer == layer) return known.code;
    std::string code;
    append_colour(code, colour.rgb(), m_depth, layer);
    m_codes.push_back({colour, layer, std::move(code)});
    return m_codes.back().code;
}

char* PictureEncoder::set_colours(char* out, TerminalCell const& cell) {
    if (m_depth == ColourDepth::none) return out;
    // A blank shows only its background, so it keeps whatever foreground is set.
    bool const new_foreground = cell.character != U' ' && m_pen.foreground != cell.foreground;
    bool const new_background = m_pen.background != cell.background;
    if (!new_foreground && !new_background) return out;
    out = put(out, "\x1b[");
    if (new_foreground) out = put(out, colour_code(cell.foreground, Layer::foreground));
    if (new_foreground && new_background) *out++ = ';';
    if (new_background) out = put(out, colour_code(cell.background, Layer::background));
    *out++ = 'm';
    if (new_foreground) m_pen.foreground = cell.foreground;
    m_pen.background = cell.background;
    return out;
}

std::optional<RowLayout> row_layout(int rows, int columns) {
    if (columns < k_text_columns || rows < k_folded_rows) return std::nullopt;
    return rows == k_folded_rows ? RowLayout::folded : RowLayout::full;
}

Cell picture_origin(int rows, int columns, RowLayout layout) {
    return {1 + (rows - rows_of(layout)) / 2, 1 + (columns - k_text_columns) / 2};
}

std::string too_small_text(int rows, int columns) {
    std::string const size = std::to_string(columns) + " x " + std::to_string(rows);
    std::string const wanted[] = {
        "runes needs a terminal of 80 x 24; this one is " + size + ". q quits",
        "runes needs at least 80 x 24; q quits",
        "needs 80 x 24; q quits",
        "q quits",
    };
    for (std::string const& text : wanted)
        if (static_cast<int>(text.size()) <= columns) return text;
    return wanted[3].substr(0, static_cast<std::size_t>(std::max(columns, 0)));
}

bool quits_too_small_message(unsigned char key) {
    return key == 'q' || key == 'Q' || key == ctrl_letter_key('C' - 'A');
}

std::string too_small_message(int rows, int columns) {
    std::string const message = too_small_text(rows, columns);
    int const column = 1 + (columns - static_cast<int>(message.size())) / 2;
    int const row = 1 + (rows - 1) / 2;
    return "\x1b[0m\x1b[2J\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H' +
           message;
}

}  // namespace runes
