/*
 * Checks the emulated screen: its mode and palette, clearing, text printing with scrolling, and
 * the readers that turn pixels back into text or RGB bytes. Pixels hold attributes, and colours
 * come from the palette when they are looked up, which is why a palette change recolours what is
 * already drawn. The tests enter the mode first, except where its absence is the point, then draw
 * and compare state or cells. Cells count from 1 as row and column and are 8 x 14 pixels; points
 * count from 0 as x and y.
 */
#include "display/screen.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "display/cell_reader.hpp"
#include "display/drawing.hpp"
#include "support/screen_text.hpp"

namespace runes {
namespace {

using runes::testing::count_attribute;
using runes::testing::text_at;

TEST(DisplayColour, DecodesTheSixBitColourOfEveryDefaultPaletteEntry) {
    // Each channel takes one of four levels, 00, 55, AA or FF, so two bits a channel make up the
    // six. The list is in attribute order, and its index is the attribute looked up in the
    // palette.
    std::vector<Rgb> const expected = {
        {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
        {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
        {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
        {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};
    for (std::size_t a = 0; a < expected.size(); ++a)
        EXPECT_EQ(display_colour_rgb(k_default_palette[a]), expected[a]) << "attribute " << a;
}

TEST(SetMode, EntersOnceWithBlackScreenAndDefaultState) {
    Screen screen;
    EXPECT_FALSE(screen.mode_entered());
    screen.set_mode();
    EXPECT_TRUE(screen.mode_entered());
    EXPECT_EQ(screen.palette(), k_default_palette);
    EXPECT_EQ(screen.text_colour(), 15);
    EXPECT_EQ(screen.drawing_colour(), 15);
    EXPECT_EQ(screen.cursor(), (Cell{1, 1}));
    EXPECT_EQ(screen.current_point(), (Point{320, 175}));
    EXPECT_EQ(screen.displayed_colour({0, 0}), (Rgb{0, 0, 0}));
}

TEST(SetMode, WhenCurrentChangesNothingAtAll) {
    Screen screen;
    screen.set_mode();
    // The colours, the cursor, the pen and some pixels are all moved off their defaults first, so
    // a second `set_mode` that reset one of them would show against the copy.
    screen.set_colour(5, 7);
    draw_line(screen, {10, 10}, {40, 20}, 14);
    screen.locate(12, 30);
    Screen const before = screen;
    screen.set_mode();
    EXPECT_TRUE(
        std::equal(before.pixels().begin(), before.pixels().end(), screen.pixels().begin()));
    EXPECT_EQ(screen.palette(), before.palette());
    EXPECT_EQ(screen.text_colour(), 5);
    EXPECT_EQ(screen.cursor(), (Cell{12, 30}));
    EXPECT_EQ(screen.drawing_colour(), 14);
    EXPECT_EQ(screen.current_point(), (Point{40, 20}));
}

TEST(SetColour, BackgroundRecoloursEveryAttributeZeroPixelAtOnce) {
    Screen screen;
    screen.set_mode();
    draw_line(screen, {0, 0}, {9, 0}, 14);
    screen.set_colour(5, 7);
    EXPECT_EQ(screen.displayed_colour({100, 100}), (Rgb{0xAA, 0xAA, 0xAA}));
    // The line's pixels hold attribute 14, whose palette entry is untouched, so they stay yellow
    // while the attribute 0 around them turns grey.
    EXPECT_EQ(screen.displayed_colour({3, 0}), (Rgb{0xFF, 0xFF, 0x55}));
    screen.set_colour(14, 1);
    EXPECT_EQ(screen.displayed_colour({100, 100}), (Rgb{0x00, 0x00, 0xAA}));
    EXPECT_EQ(screen.text_colour(), 14);
}

TEST(ClearScreen, BlanksAndResetsCursorAndPenButKeepsPaletteAndTextColour) {
    Screen screen;
    screen.set_mode();
    screen.set_colour(5, 7);
    // Fills all 640 x 350 pixels and leaves 14 as the drawing colour, so the checks below can tell
    // a real clear from a screen that was blank anyway.
    draw_line(screen, {0, 0}, {639, 349}, 14, LineKind::filled_box);
    screen.locate(20, 30);
    screen.clear_screen();
    EXPECT_EQ(count_attribute(screen, {0, 0}, {639, 349}, 0), 640 * 350);
    EXPECT_EQ(screen.cursor(), (Cell{1, 1}));
    EXPECT_EQ(screen.current_point(), (Point{320, 175}));
    // The drawing colour goes back to the current text colour, 5, and not to the 15 it has after
    // `set_mode`.
    EXPECT_EQ(screen.drawing_colour(), 5);
    EXPECT_EQ(screen.palette()[0], 7);
    EXPECT_EQ(screen.displayed_colour({5, 5}), (Rgb{0xAA, 0xAA, 0xAA}));
}

TEST(ClearScreen, BeforeTheModeLeavesTheModeUnentered) {
    Screen screen;
    screen.clear_screen();
    EXPECT_FALSE(screen.mode_entered());
}

// Gives each test a fresh screen in its mode, with text in attribute 5 on background 7. Blank
// pixels still hold attribute 0, because the 7 goes into the palette and not into the pixels.
class PrintText : public ::testing::Test {
protected:
    void SetUp() override {
        screen.set_mode();
        screen.set_colour(5, 7);
    }
    Screen screen;
};

TEST_F(PrintText, RepaintsWholeCellsErasingGraphicsUnderBlanks) {
    draw_line(screen, {0, 28}, {639, 41}, 14, LineKind::filled_box);  // all of row 3
    // Row 3 covers y 28 to 41, and the four characters from column 2 cover x 8 to 39: the two
    // blanks x 8 to 23, then A and B x 24 to 39.
    screen.locate(3, 2);
    screen.print_text("  AB");
    // Columns 2-5 are repainted: the blanks are attribute 0 throughout.
    EXPECT_EQ(count_attribute(screen, {8, 28}, {23, 41}, 0), 2 * 8 * 14);
    EXPECT_TRUE(text_at(screen, {3, 4}, "AB", 5));
    EXPECT_EQ(count_attribute(screen, {24, 28}, {39, 41}, 14), 0);
    // Column 1 and column 6 onwards keep the fill.
    EXPECT_EQ(count_attribute(screen, {0, 28}, {7, 41}, 14), 8 * 14);
    EXPECT_EQ(count_attribute(screen, {40, 28}, {639, 41}, 14), 600 * 14);
}

TEST_F(PrintText, TheLaterOfTwoTextsOnOneCellWins) {
    screen.locate(5, 10);
    screen.print_text("Press any key to continue");
    screen.set_colour(14, 7);
    screen.locate(5, 10);
    // This text is one character longer than the first, 26 against 25, so it repaints each cell
    // the first one used and no old letter is left at the end.
    screen.print_text("Press spacebar to continue");
    EXPECT_TRUE(text_at(screen, {5, 10}, "Press spacebar to continue", 14));
}

TEST_F(PrintText, EndsTheLineWithoutScrollingBelowRow24) {
    screen.locate(23, 2);
    screen.print_text("Press spacebar to continue");
    EXPECT_EQ(screen.cursor(), (Cell{24, 1}));
    EXPECT_TRUE(text_at(screen, {23, 2}, "Press spacebar to continue", 5));
    // Even an empty text ends its line. On row 24 that scrolls the window and leaves the cursor
    // where it was, so the next text lands on row 24 again.
    screen.print_text("");
    EXPECT_EQ(screen.cursor(), (Cell{24, 1}));  // row 24 ends by scrolling
}

TEST_F(PrintText, OnRows24And25ScrollsTheTextWindowOnly) {
    screen.locate(1, 1);
    screen.print_text("top");
    screen.locate(2, 1);
    screen.print_text("second");
    // Printing on row 25 still scrolls rows 1 to 24 and puts the cursor on row 24, not below the
    // text. "top" is pushed off the screen and "second" takes its place.
    screen.locate(25, 1);
    screen.print_text("bottom");
    // Rows 1-24 moved up one row; row 25 is outside the window and stays.
    EXPECT_TRUE(text_at(screen, {1, 1}, "second", 5));
    EXPECT_TRUE(text_at(screen, {25, 1}, "bottom", 5));
    EXPECT_TRUE(runes::testing::row_is_blank(screen, 24));
    EXPECT_EQ(screen.cursor(), (Cell{24, 1}));
    screen.locate(24, 1);
    screen.print_text("last");
    EXPECT_TRUE(text_at(screen, {23, 1}, "last", 5));
    EXPECT_EQ(screen.cursor(), (Cell{24, 1}));
}

TEST_F(PrintText, TextPastColumn80IsDroppedNotWrapped) {
    screen.locate(4, 78);
    screen.print_text("ABCDE");
    // Columns 78, 79 and 80 take A, B and C. The dropped D and E don't move the cursor further
    // than the ordinary end of the line does.
    EXPECT_TRUE(text_at(screen, {4, 78}, "ABC", 5));
    EXPECT_TRUE(runes::testing::row_is_blank(screen, 5));
    EXPECT_EQ(screen.cursor(), (Cell{5, 1}));
}

TEST(CellReader, TellsTextBlanksAndGraphicsApart) {
    Screen screen;
    screen.set_mode();
    screen.set_colour(5, 7);
    screen.locate(2, 2);
    screen.print_text("Rx");
    // The pixel is at x 15, y 27, the last of the cell at row 2, column 2. It has the text's own
    // colour, so only the shape can tell the reader that this is no plain "R".
    set_pixel(screen, {8 + 7, 14 + 13}, 5);  // a stray pixel in the corner of the "R" cell
    EXPECT_EQ(read_cell(screen, {2, 3}), (CellContent{CellKind::text, 'x', 5}));
    EXPECT_EQ(read_cell(screen, {2, 2}).kind, CellKind::graphics);
    EXPECT_EQ(read_cell(screen, {2, 4}), (CellContent{CellKind::blank, ' ', 0}));
    screen.locate(3, 2);
    screen.print_text("R");
    set_pixel(screen, {8 + 7, 28 + 13}, 14);  // the same pixel in another colour
    EXPECT_EQ(read_cell(screen, {3, 2}).kind, CellKind::graphics);
}

TEST(CellReader, ScreenTextKeepsTheWordsOfEachRowAndDropsGraphicsUnderscoresAndOuterBlanks) {
    Screen screen;
    screen.set_mode();
    screen.set_colour(5, 7);
    screen.locate(1, 3);
    screen.print_text("  ONE  TWO  ");
    screen.locate(4, 1);
    screen.print_text("A B");
    // This lands in row 4, column 2. The cell counts as graphics and comes out as a blank, which
    // keeps A and B apart in the expected "A B".
    set_pixel(screen, {8 + 3, 3 * 14 + 5}, 14);  // the blank between A and B is graphics now
    screen.locate(6, 80);
    screen.print_text("Z");
    // The box runs from y 98 to 125, along the edges of rows 8 and 9, and both rows are expected
    // to be empty.
    draw_line(screen, {0, 7 * 14}, {639, 8 * 14 + 13}, 14, LineKind::box);
    draw_line(screen, {8, 10 * 14 + 12}, {8 * 6 - 1, 10 * 14 + 12}, 14);  // a stroke like "_____"
    // Confirms that the stroke at y 152, across columns 2 to 6 of row 11, does read as five
    // underscores. Without this the empty row expected below could come from a stroke that was
    // never taken for text.
    ASSERT_EQ(read_text(screen, {11, 2}, 5), "_____");
    ScreenText expected{};
    expected[0] = "ONE  TWO";
    expected[3] = "A B";
    expected[5] = "Z";
    EXPECT_EQ(read_screen_text(screen), expected);
}

TEST(RenderRgb, AppliesThePaletteToEveryPixel) {
    Screen screen;
    screen.set_mode();
    screen.set_colour(5, 7);
    set_pixel(screen, {639, 349}, 11);
    std::vector<std::uint8_t> rgb(k_rgb_frame_bytes);
    render_rgb(screen, rgb);
    EXPECT_EQ(rgb[0], 0xAA);
    EXPECT_EQ(rgb[1], 0xAA);
    EXPECT_EQ(rgb[2], 0xAA);
    // The frame is three bytes a pixel, row after row, so the last three belong to the pixel at
    // 639, 349: attribute 11, which is 55 FF FF.
    EXPECT_EQ(rgb[k_rgb_frame_bytes - 3], 0x55);
    EXPECT_EQ(rgb[k_rgb_frame_bytes - 2], 0xFF);
    EXPECT_EQ(rgb[k_rgb_frame_bytes - 1], 0xFF);
}

}  // namespace
}  // namespace runes
