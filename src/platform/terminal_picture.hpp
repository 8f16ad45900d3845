// The screen as 80 x 25 terminal cells (text as text, graphics as Braille dots or blocks), and the
// escape sequences that bring a terminal from the last picture sent to the next. Used by terminal.*
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "display/screen.hpp"

namespace runes {

enum class CharacterSet { utf8, ascii };
enum class ColourDepth { standard16, truecolour };

struct TerminalCell {
    char32_t character;  // a printable ASCII character, a Braille pattern or the full block
    Rgb foreground;
    Rgb background;
    friend bool operator==(TerminalCell, TerminalCell) = default;
};

inline constexpr int k_picture_cells = k_text_rows * k_text_columns;
using TerminalPicture = std::array<TerminalCell, k_picture_cells>;

inline constexpr char32_t k_braille_blank = 0x2800;
inline constexpr char32_t k_full_block = 0x2588;

// A plain ASCII character that looks most like a Braille pattern (its dots as the pattern's
// bits, dot 1 = bit 0 ... dot 8 = bit 7), for terminals without UTF-8.
char ascii_stand_in(std::uint8_t dots);

// Text cells as their character; every other lit cell as the Braille pattern whose dots cover its
// lit pixels, or the full block when all of them are lit; colours through the screen's palette.

TerminalCell terminal_cell(Screen const& screen, Cell cell, CharacterSet characters);
TerminalPicture terminal_picture(Screen const& screen, CharacterSet characters);

// Index of the nearest of the 16 standard terminal colours (0-7 normal, 8-15 bright).
int nearest_standard_colour(Rgb colour);

// Remembers what the terminal shows and writes only the cells that differ from it.
class PictureEncoder {
public:
    explicit PictureEncoder(ColourDepth depth) : m_depth(depth) {}

    // The terminal's screen is unknown or cleared: the next picture is written whole, its top
    // left cell at the 1-based terminal row and column given.
    void forget(int top_row = 1, int left_column = 1);
    // Escape sequences and characters for the cells that changed; empty when none did.
    std::string encode(TerminalPicture const& picture);

private:
    void move_to(std::string& out, int row, int column);
    void set_colours(std::string& out, TerminalCell const& cell);
    void append_colour(std::string& out, Rgb colour, bool background) const;

    ColourDepth m_depth;
    std::optional<TerminalPicture> m_shown;
    int m_top_row = 1;
    int m_left_column = 1;
    std::optional<Cell> m_cursor;  // terminal position, unknown after an edge or a reset
    std::optional<Rgb> m_foreground;
    std::optional<Rgb> m_background;
};

// What the terminal shows while it is too small for the picture: one centred line on a cleared
// screen in the terminal's own colours.
std::string too_small_message(int rows, int columns);

// UTF-8 bytes of one character.
void append_utf8(std::string& out, char32_t character);

}  // namespace runes
