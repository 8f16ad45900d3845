#include "platform/terminal_picture.hpp"

#include <gtest/gtest.h>

#include "display/drawing.hpp"
#include "display/screen.hpp"

namespace runes {
namespace {

constexpr Rgb k_grey = {0xAA, 0xAA, 0xAA};
constexpr Rgb k_magenta = {0xAA, 0x00, 0xAA};
constexpr Rgb k_yellow = {0xFF, 0xFF, 0x55};

// A screen as the pages leave it: the mode entered, magenta text on light grey.
Screen page_screen() {
    Screen screen;
    screen.set_mode();
    screen.set_colour(5, 7);
    return screen;
}

// The top left pixel of a cell.
Point corner(Cell cell) {
    return {(cell.column - 1) * 8, (cell.row - 1) * 14};
}

TEST(TerminalPictureTest, CellsAreClassifiedFromTheirPixels) {
    Screen screen = page_screen();
    screen.locate(5, 5);
    screen.print_text("AB");
    draw_line(screen, {0, 14 * 9 + 2}, {639, 14 * 9 + 2}, 14);  // across row 10
    draw_line(screen, {8 * 40, 14 * 14}, {8 * 50, 14 * 16}, 11, LineKind::filled_box);
    Point const stroke = corner({20, 30});
    draw_line(screen, stroke, {stroke.x + 7, stroke.y + 13}, 14);          // a rune's diagonal
    set_pixel(screen, {corner({5, 6}).x + 7, corner({5, 6}).y + 13}, 14);  // a dot on the "B"

    struct Expected {
        char const* what;
        Cell cell;
        TerminalCell shown;
    };
    for (Expected const& e : {
             Expected{"a text cell", {5, 5}, {U'A', k_magenta, k_grey}},
             Expected{"a blank", {1, 1}, {U' ', k_grey, k_grey}},
             Expected{
                 "a cell under a line: the top dot row", {10, 3}, {U'\u2809', k_yellow, k_grey}},
             Expected{"a fill", {15, 45}, {U'\u2588', {0x55, 0xFF, 0xFF}, k_grey}},
             Expected{"the edge of a fill", {17, 45}, {U'\u2809', {0x55, 0xFF, 0xFF}, k_grey}},
             Expected{"a glyph stroke", {20, 30}, {U'\u28A3', k_yellow, k_grey}},
         }) {
        EXPECT_EQ(terminal_cell(screen, e.cell, CharacterSet::utf8), e.shown) << e.what;
    }
    TerminalCell const drawn_over = terminal_cell(screen, {5, 6}, CharacterSet::utf8);
    EXPECT_GE(drawn_over.character, U'\u2800') << "a text cell with a pixel drawn over it";
    EXPECT_LE(drawn_over.character, U'\u28FF');
    EXPECT_EQ(drawn_over.foreground, k_magenta) << "its main colour is the text's";
}

TEST(TerminalPictureTest, AsciiTerminalsGetStandIns) {
    struct Case {
        char const* what;
        std::uint8_t dots;
        char shown;
    };
    for (Case const& c : {
             Case{"filled", 0xFF, '#'},
             Case{"a top line", 0x09, '-'},
             Case{"a bottom line", 0xC0, '_'},
             Case{"a left line", 0x47, '|'},
             Case{"two lines across", 0x2D, '='},
             Case{"falling diagonal", 0xA3, '\\'},
             Case{"rising diagonal", 0x58, '/'},
             Case{"a corner", 0x4F, '+'},
             Case{"one dot", 0x10, '.'},
         }) {
        EXPECT_EQ(ascii_stand_in(c.dots), c.shown) << c.what;
    }
    Screen screen = page_screen();
    screen.locate(2, 2);
    screen.print_text("Q");
    draw_line(screen, {0, 3}, {639, 3}, 14);
    EXPECT_EQ(terminal_cell(screen, {1, 9}, CharacterSet::ascii).character, U'-');
    EXPECT_EQ(terminal_cell(screen, {2, 2}, CharacterSet::ascii).character, U'Q');
}

TEST(TerminalPictureTest, PaletteColoursFindTheirStandardTerminalColour) {
    struct Case {
        int display_colour;
        int standard;
    };
    // black, magenta, brown, light grey, dark grey, light cyan, yellow, white
    for (Case const& c :
         {Case{0, 0}, {5, 5}, {20, 3}, {7, 7}, {56, 8}, {59, 14}, {62, 11}, {63, 15}})
        EXPECT_EQ(nearest_standard_colour(display_colour_rgb(c.display_colour)), c.standard)
            << c.display_colour;
}

TEST(TerminalPictureTest, EncoderWritesOnlyWhatChanged) {
    Screen screen = page_screen();
    screen.locate(3, 10);
    screen.print_text("RUNE");
    PictureEncoder encoder(ColourDepth::standard16);
    encoder.forget();
    std::string const first = encoder.encode(terminal_picture(screen, CharacterSet::utf8));
    EXPECT_EQ(first.find("\x1b[1;1H\x1b[47m "), 0u) << "starts top left on light grey";
    EXPECT_NE(first.find("\x1b[35mRUNE"), std::string::npos) << "text as text, in magenta";
    EXPECT_TRUE(encoder.encode(terminal_picture(screen, CharacterSet::utf8)).empty());

    screen.locate(3, 11);
    screen.print_text("I");
    EXPECT_EQ(encoder.encode(terminal_picture(screen, CharacterSet::utf8)), "\x1b[3;11HI");

    encoder.forget(4, 11);  // a larger terminal, the picture in its middle
    std::string const moved = encoder.encode(terminal_picture(screen, CharacterSet::utf8));
    EXPECT_EQ(moved.find("\x1b[4;11H"), 0u);
    EXPECT_NE(moved.find("\x1b[6;11H"), std::string::npos);
    EXPECT_NE(moved.find("\x1b[35mRINE"), std::string::npos);
}

TEST(TerminalPictureTest, TruecolourTerminalsGetThePaletteExactly) {
    Screen screen = page_screen();
    draw_line(screen, {0, 0}, {7, 13}, 14, LineKind::filled_box);
    PictureEncoder encoder(ColourDepth::truecolour);
    encoder.forget();
    std::string const bytes = encoder.encode(terminal_picture(screen, CharacterSet::utf8));
    EXPECT_EQ(bytes.find("\x1b[1;1H\x1b[38;2;255;255;85;48;2;170;170;170m\u2588"), 0u);
}

TEST(TerminalPictureTest, TooSmallMessageIsOneCentredLine) {
    EXPECT_EQ(too_small_message(20, 70),
              "\x1b[0m\x1b[2J\x1b[10;9Hrunes needs a terminal of 80 x 25; this one is 70 x 20");
    EXPECT_EQ(too_small_message(5, 30), "\x1b[0m\x1b[2J\x1b[3;2Hrunes needs at least 80 x 25");
    EXPECT_EQ(too_small_message(1, 4), "\x1b[0m\x1b[2J\x1b[1;1H80 x");
}

}  // namespace
}  // namespace runes
