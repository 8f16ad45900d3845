/*
 * Checks which box-drawing character box_line_character picks for the pixels of one 8 by 14 cell,
 * or that it picks none. Each case draws its cell as text, cell turns the drawing into glyph
 * bytes, and shown turns the result into a string to compare. The expected characters follow from
 * the edges of the cell that the lines reach and from whether one line or two run each way.
 */
#include "platform/terminal/terminal_box_lines.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "text/utf8.hpp"

namespace runes {
namespace {

// A cell drawn row by row, '#' for a lit pixel.
Glyph cell(std::array<char const*, 14> const& rows) {
    Glyph ink{};
    // Each drawing needs 14 rows of at least eight characters: a row left out would be a null
    // pointer, and a shorter one would be read past its end.
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (int x = 0; x < 8; ++x)
            if (rows[y][x] == '#') ink[y] |= static_cast<std::uint8_t>(0x80 >> x);
    // The leftmost pixel is the highest bit, so "#......." gives 0x80 and "......#." gives 0x02.
    return ink;
}

std::string shown(std::optional<char32_t> character) {
    // No character has a word of its own, so a case can expect it in the same field as a real one.
    if (!character) return "nothing";
    std::string bytes;
    append_utf8(bytes, *character);
    return bytes;
}

// The cells of the six-rune cross and the frames, as the game draws them: lines at any pixel of
// the cell, boxes that share a cell, a marked box filled.
TEST(TerminalBoxLinesTest, LinesGetTheBoxCharacterOfTheEdgesTheyReach) {
    struct Case {
        char const* what;
        std::array<char const*, 14> rows;
        char const* character;
    };
    constexpr char const* o = "........";
    constexpr char const* full = "########";
    // In the first case the line runs along row 3 to the right edge and down column 5 to the
    // bottom edge, hence a corner open to the right and below. Thickness does not add lines: four
    // full rows at the top and a single one at row 9 count as two, a double line. The slanted
    // stroke touches edges too but must give nothing.
    for (Case const& c : {
             Case{"a corner off the middle",
                  {o, o, o, ".....###", ".....#..", ".....#..", ".....#..", ".....#..", ".....#..",
                   ".....#..", ".....#..", ".....#..", ".....#..", ".....#.."},
                  "┌"},
             Case{"a corner on the cell's left edge, its line coming from the left",
                  {o, o, o, o, o, o, "#.......", "#.......", "#.......", "#.......", "#.......",
                   "#.......", "#.......", "#......."},
                  "┐"},
             Case{"the screen's corner: both lines go on inwards",
                  {full, "#.......", "#.......", "#.......", "#.......", "#.......", "#.......",
                   "#.......", "#.......", "#.......", "#.......", "#.......", "#.......",
                   "#......."},
                  "┌"},
             Case{"a line down the right edge",
                  {"......#.", "......#.", "......#.", "......#.", "......#.", "......#.",
                   "......#.", "......#.", "......#.", "......#.", "......#.", "......#.",
                   "......#.", "......#."},
                  "│"},
             Case{"two boxes meeting: a bottom and a top",
                  {o, full, o, o, o, o, full, o, o, o, o, o, o, o},
                  "═"},
             Case{"a bottom, a top and the lower box's side",
                  {o, full, o, o, o, o, ".#######", ".#......", ".#......", ".#......", ".#......",
                   ".#......", ".#......", ".#......"},
                  "╤"},
             Case{"a frame's two sides",
                  {"#...#...", "#...#...", "#...#...", "#...#...", "#...#...", "#...#...",
                   "#...#...", "#...#...", "#...#...", "#...#...", "#...#...", "#...#...",
                   "#...#...", "#...#..."},
                  "║"},
             Case{"a frame's double corner",
                  {full, "#.......", "#.......", "#...####", "#...#...", "#...#...", "#...#...",
                   "#...#...", "#...#...", "#...#...", "#...#...", "#...#...", "#...#...",
                   "#...#..."},
                  "╔"},
             Case{"the foot of a fill, and a line under it",
                  {full, full, full, full, o, o, o, o, o, full, o, o, o, o},
                  "═"},
             Case{"a line ending in the cell",
                  {o, o, o, o, o, o, "#####...", o, o, o, o, o, o, o},
                  "╴"},
             Case{"a slanted stroke",
                  {".......#", "......#.", "......#.", ".....#..", ".....#..", "....#...",
                   "....#...", "...#....", "...#....", "..#.....", "..#.....", ".#......",
                   ".#......", "#......."},
                  "nothing"},
         }) {
        // Compared as UTF-8 text, so that a failure prints the characters themselves rather than
        // their numbers.
        EXPECT_EQ(shown(box_line_character(cell(c.rows))), c.character) << c.what;
    }
}

}  // namespace
}  // namespace runes
