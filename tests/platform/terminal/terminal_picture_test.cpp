#include "platform/terminal/terminal_picture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "display/drawing.hpp"
#include "display/screen.hpp"
#include "text/utf8.hpp"

namespace runes {
namespace {

// The colours that drawing colours 7, 5, 14 and 11, in this order, are expected to have in the
// cells read back.
constexpr Rgb k_grey = {0xAA, 0xAA, 0xAA};
constexpr Rgb k_magenta = {0xAA, 0x00, 0xAA};
constexpr Rgb k_yellow = {0xFF, 0xFF, 0x55};
constexpr Rgb k_light_cyan = {0x55, 0xFF, 0xFF};

// A screen as the pages leave it: the mode entered, magenta text on light grey.
Screen page_screen() {
    Screen screen;
    screen.set_mode();
    screen.set_colour(5, 7);
    return screen;
}

// The top left pixel of a cell.
Point corner(Cell cell) {
    // Rows and columns count from 1: row 20, column 30 starts at x 232, y 266.
    return {(cell.column - 1) * 8, (cell.row - 1) * 14};
}

std::string utf8(char32_t character) {
    std::string bytes;
    append_utf8(bytes, character);
    return bytes;
}

TEST(TerminalPictureTest, CellsAreClassifiedFromTheirPixels) {
    Screen screen = page_screen();
    screen.locate(5, 5);
    screen.print_text("AB");
    // Row 10 covers y 126 to 139, so this line lies on its pixel row 2, within the top row of
    // dots.
    draw_line(screen, {0, 14 * 9 + 2}, {639, 14 * 9 + 2}, 14);  // across row 10
    // The box ends at y 224, the first pixel row of text row 17. Row 15 is therefore solid, while
    // row 17 has only its top dots lit.
    draw_line(screen, {8 * 40, 14 * 14}, {8 * 50, 14 * 16}, 11, LineKind::filled_box);
    Point const stroke = corner({20, 30});
    draw_line(screen, stroke, {stroke.x + 7, stroke.y + 13}, 14);          // a rune's diagonal
    // This is the last pixel of the cell. With it the cell no longer equals the glyph of "B" and
    // has to be read as dots.
    set_pixel(screen, {corner({5, 6}).x + 7, corner({5, 6}).y + 13}, 14);  // a dot on the "B"

    struct Expected {
        char const* what;
        Cell cell;
        TerminalCell shown;
    };
    PictureReader const reader(CharacterSet::braille);
    // Braille characters are U+2800 plus a bit for each dot. The top two dots are 0x01 and 0x08,
    // which makes U+2809; the diagonal lights the upper two dots on the left and the lower two on
    // the right, 0x03 + 0xA0, which makes U+28A3.
    for (Expected const& e : {
             Expected{"a text cell", {5, 5}, {U'A', k_magenta, k_grey}},
             Expected{"a blank", {1, 1}, {U' ', k_grey, k_grey}},
             Expected{
                 "a cell under a line: the top dot row", {10, 3}, {U'\u2809', k_yellow, k_grey}},
             Expected{"a fill", {15, 45}, {U'\u2588', k_light_cyan, k_grey}},
             Expected{"the edge of a fill", {17, 45}, {U'\u2809', k_light_cyan, k_grey}},
             Expected{"a glyph stroke", {20, 30}, {U'\u28A3', k_yellow, k_grey}},
         }) {
        EXPECT_EQ(reader.cell(screen, e.cell), e.shown) << e.what;
    }
    // Which dots are lit depends on the shape of the "B", so only the Braille range is checked.
    TerminalCell const drawn_over = reader.cell(screen, {5, 6});
    EXPECT_GE(drawn_over.character, U'\u2800') << "a text cell with a pixel drawn over it";
    EXPECT_LE(drawn_over.character, U'\u28FF');
    EXPECT_EQ(drawn_over.foreground, k_magenta) << "its main colour is the text's";
}

// The underscore glyph is one full pixel row too: a line must not turn into text where it
// happens to fall on that row of a cell.
TEST(TerminalPictureTest, ALineAcrossCellsIsDotsWhateverPixelRowOfTheCellItFallsOn) {
    PictureReader const reader(CharacterSet::braille);
    for (int offset = 0; offset < k_cell_height; ++offset) {
        Screen screen = page_screen();
        int const y = 14 * 4 + offset;
        draw_line(screen, {0, y}, {639, y}, 14);
        // The 14 pixel rows share four rows of dots in groups of 4, 3, 4 and 3. Pixel row 7, for
        // example, is in the third group and lights the dots 0x04 and 0x20.
        char32_t const dots = U'\u2800' + (offset < 4    ? 0x09
                                           : offset < 7  ? 0x12
                                           : offset < 11 ? 0x24
                                                         : 0xC0);
        for (int column : {1, 40, 80})
            EXPECT_EQ(reader.cell(screen, {5, column}).character, dots)
                << "a line on pixel row " << offset << " of the cells, column " << column;
    }
}

// Where Braille cannot be shown, each cell of a figure gets the character of its shape.
TEST(TerminalPictureTest, StandInsFollowTheShapeOfTheLines) {
    struct Case {
        char const* what;
        Point from;  // within the cell at row 5, column 5
        Point to;
        LineKind kind;
        char32_t ascii;
        char32_t console;
    };
    // The console set has line and block characters but no diagonals, so it shares the slashes
    // with ASCII. ASCII tells a low line from a middle one by the underscore; the console shows
    // the same line for both. A half-filled cell counts as full in both sets.
    for (Case const& c : {
             Case{"a line down the middle", {3, 0}, {3, 13}, LineKind::line, U'|', U'\u2502'},
             Case{"a line down the left edge", {0, 0}, {0, 13}, LineKind::line, U'|', U'\u2502'},
             Case{"a line across the middle", {0, 6}, {7, 6}, LineKind::line, U'-', U'\u2500'},
             Case{"a line across the bottom", {0, 12}, {7, 12}, LineKind::line, U'_', U'\u2500'},
             Case{"a rising diagonal", {0, 13}, {7, 0}, LineKind::line, U'/', U'/'},
             Case{"a falling diagonal", {0, 0}, {7, 13}, LineKind::line, U'\\', U'\\'},
             Case{"a steep stroke", {3, 0}, {4, 13}, LineKind::line, U'|', U'\u2502'},
             Case{"a fill", {0, 0}, {7, 13}, LineKind::filled_box, U'#', U'\u2588'},
             Case{"the top half filled", {0, 0}, {7, 6}, LineKind::filled_box, U'#', U'\u2588'},
         }) {
        // A new screen for each case, since all of them draw in the same cell.
        Screen screen = page_screen();
        Point const at = corner({5, 5});
        draw_line(screen, {at.x + c.from.x, at.y + c.from.y}, {at.x + c.to.x, at.y + c.to.y}, 14,
                  c.kind);
        EXPECT_EQ(utf8(PictureReader(CharacterSet::ascii).cell(screen, {5, 5}).character),
                  utf8(c.ascii))
            << c.what;
        EXPECT_EQ(utf8(PictureReader(CharacterSet::console).cell(screen, {5, 5}).character),
                  utf8(c.console))
            << c.what << " on the console";
    }
    Screen screen = page_screen();
    screen.locate(2, 2);
    screen.print_text("Q");
    EXPECT_EQ(PictureReader(CharacterSet::ascii).cell(screen, {2, 2}).character, U'Q')
        << "text stays text";
}

// Rows 24 and 25 of the menu hold two frame lines and the frame's sides.
Screen screen_with_lines_in_rows_24_and_25() {
    // The text in row 23 is the last one above the two rows that are folded together, so it must
    // come through unchanged.
    Screen screen = page_screen();
    screen.locate(23, 2);
    screen.print_text("Press spacebar to continue");
    draw_line(screen, {0, 14 * 23 + 5}, {639, 14 * 23 + 5}, 14);  // row 24, pixel row 5
    draw_line(screen, {0, 349}, {639, 349}, 14);                  // row 25, pixel row 13
    draw_line(screen, {4, 0}, {4, 349}, 14);                      // a side down column 1
    return screen;
}

TEST(TerminalPictureTest, TwentyFourRowsShowRows24And25TogetherInTheLastRow) {
    Screen const screen = screen_with_lines_in_rows_24_and_25();
    PictureReader const reader(CharacterSet::braille);
    TerminalPicture const picture = reader.read(screen);
    // The two-argument at gives the unfolded cell, which the folded layout must repeat in each row
    // above the last.
    for (int row = 1; row < k_folded_rows; ++row)
        for (int column = 1; column <= k_text_columns; ++column)
            ASSERT_EQ(picture.at(row, column, RowLayout::folded), picture.at(row, column))
                << "row " << row << " is shown one to one";
    // Pixel row 5 of 28 is the top dot row, pixel row 27 the bottom one.
    EXPECT_EQ(picture.at(24, 40, RowLayout::folded).character, U'\u2800' + (0x09 | 0xC0));
    EXPECT_EQ(picture.at(24, 40, RowLayout::folded).foreground, k_yellow);
    // 0xB8 is the whole right column of dots. Together with the top and bottom pairs that makes
    // U+28F9, with only the two middle dots on the left unlit.
    EXPECT_EQ(picture.at(24, 1, RowLayout::folded).character, U'\u2800' + (0x09 | 0xC0 | 0xB8))
        << "the side (in the right half of the cell) meets both lines";

    PictureEncoder encoder(ColourDepth::standard16);
    encoder.forget();
    std::string const bytes = encoder.encode(picture, RowLayout::folded);
    EXPECT_NE(bytes.find("Press spacebar to continue"), std::string::npos);
    EXPECT_NE(bytes.find("\x1b[24;1H"), std::string::npos);
    EXPECT_EQ(bytes.find("\x1b[25;"), std::string::npos) << "nothing below the 24th row";
    // The same picture in the same layout has no differences, so nothing at all is sent.
    EXPECT_EQ(encoder.encode(picture, RowLayout::folded), "");
    EXPECT_NE(encoder.encode(picture, RowLayout::full).find("\x1b[25;1H"), std::string::npos)
        << "another layout is written whole";
}

TEST(TerminalPictureTest, PaletteColoursFindTheirTerminalColours) {
    struct Case {
        char const* name;
        int display_colour;
        int standard;
        int palette;
    };
    // Display colours run up to 63 and are not the numbers draw_line takes: yellow is 62 here and
    // 14 there. Light grey, 170 in each part, goes to entry 248 of the grey ramp, which is 168,
    // because the nearest level of the colour cube is 175.
    for (Case const& c : {Case{"black", 0, 0, 16},
                          {"magenta", 5, 5, 127},
                          {"brown", 20, 3, 130},
                          {"light grey", 7, 7, 248},
                          {"dark grey", 56, 8, 240},
                          {"light cyan", 59, 14, 87},
                          {"yellow", 62, 11, 227},
                          {"white", 63, 15, 231}}) {
        EXPECT_EQ(nearest_standard_colour(display_colour_rgb(c.display_colour)), c.standard)
            << c.name;
        EXPECT_EQ(nearest_palette_colour(display_colour_rgb(c.display_colour)), c.palette)
            << c.name;
    }
}

TEST(TerminalPictureTest, EncoderWritesOnlyWhatChanged) {
    Screen screen = page_screen();
    screen.locate(3, 10);
    screen.print_text("RUNE");
    PictureReader const reader(CharacterSet::braille);
    PictureEncoder encoder(ColourDepth::standard16);
    encoder.forget();
    std::string const first = encoder.encode(reader.read(screen));
    // A blank shows no foreground, so only the background is set before the first cell.
    EXPECT_EQ(first.find("\x1b[1;1H\x1b[47m "), 0u) << "starts top left on light grey";
    EXPECT_NE(first.find("\x1b[35mRUNE"), std::string::npos) << "text as text, in magenta";
    EXPECT_TRUE(encoder.encode(reader.read(screen)).empty());

    screen.locate(3, 11);
    screen.print_text("I");
    // The last foreground set was the magenta of RUNE, and the blanks after it did not change
    // that, so a cursor move and the letter are enough.
    EXPECT_EQ(encoder.encode(reader.read(screen)), "\x1b[3;11HI");

    Screen changed = screen;  // most cells change: written whole, one cursor move a row
    for (int row = 1; row <= 15; ++row) {
        changed.locate(row, 1);
        changed.print_text(std::string(80, 'x'));
    }
    std::string const rewritten = encoder.encode(reader.read(changed));
    EXPECT_EQ(rewritten.find("\x1b[1;1H"), 0u);
    // Each cursor move ends in H and the picture itself holds no H, so counting them counts the
    // moves.
    EXPECT_EQ(std::count(rewritten.begin(), rewritten.end(), 'H'), k_text_rows);
    encoder.encode(reader.read(screen));

    encoder.forget(4, 11);  // a larger terminal, the picture in its middle
    std::string const moved = encoder.encode(reader.read(screen));
    EXPECT_EQ(moved.find("\x1b[4;11H"), 0u);
    // With the picture's top left cell at row 4, column 11, its row 3 lands on terminal row 4 + 3
    // - 1 = 6.
    EXPECT_NE(moved.find("\x1b[6;11H"), std::string::npos);
    EXPECT_NE(moved.find("\x1b[35mRINE"), std::string::npos);
}

TEST(TerminalPictureTest, EachColourDepthHasItsCodes) {
    Screen screen = page_screen();
    draw_line(screen, {0, 0}, {7, 13}, 14, LineKind::filled_box);
    struct Case {
        ColourDepth depth;
        char const* start;
    };
    // The same yellow on light grey in every depth: 93 and 47 are the codes for standard colours
    // 11 and 7, while 227 and 248 are the palette entries found in the colour test above. Without
    // colours the next blank follows the block at once.
    for (Case const& c : {
             Case{ColourDepth::standard16, "\x1b[1;1H\x1b[93;47m\u2588"},
             Case{ColourDepth::palette256, "\x1b[1;1H\x1b[38;5;227;48;5;248m\u2588"},
             Case{ColourDepth::truecolour, "\x1b[1;1H\x1b[38;2;255;255;85;48;2;170;170;170m\u2588"},
             Case{ColourDepth::none, "\x1b[1;1H\u2588 "},
         }) {
        PictureEncoder encoder(c.depth);
        encoder.forget();
        std::string const bytes = encoder.encode(PictureReader(CharacterSet::braille).read(screen));
        // The label skips the six bytes of the cursor move, which is the same in each case.
        EXPECT_EQ(bytes.find(c.start), 0u) << c.start + 6;
        if (c.depth == ColourDepth::none) {
            // Colour codes end in m, and this screen has no text that could contain one.
            EXPECT_EQ(bytes.find('m'), std::string::npos);
        }
    }
}

TEST(TerminalPictureTest, TooSmallMessageIsOneCentredLineThatSaysHowToLeave) {
    // The arguments are rows, then columns. The text is 63 characters long, which leaves 7 of 70
    // columns free; half of that, rounded down, puts the start at column 4.
    EXPECT_EQ(
        too_small_message(20, 70),
        "\x1b[0m\x1b[2J\x1b[10;4Hrunes needs a terminal of 80 x 24; this one is 70 x 20. q quits");
    // The longer text no longer fits in 40 columns. This one has 37 characters, so it starts at
    // column 2, and 5 rows have their middle at row 3.
    EXPECT_EQ(too_small_message(5, 40),
              "\x1b[0m\x1b[2J\x1b[3;2Hrunes needs at least 80 x 24; q quits");
    EXPECT_EQ(too_small_message(3, 24), "\x1b[0m\x1b[2J\x1b[2;2Hneeds 80 x 24; q quits");
    // Even the shortest text, "q quits", is too long for 4 columns and is cut off there.
    EXPECT_EQ(too_small_message(1, 4), "\x1b[0m\x1b[2J\x1b[1;1Hq qu");
}

}  // namespace
}  // namespace runes
