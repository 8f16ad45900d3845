/*
 * Holds the scaler to area sampling: an output pixel is the mean of the screen pixels it covers,
 * weighted by overlap. Most tests draw a made-up screen into a fresh buffer through `scaled` and
 * compare its words with exact colours or with a floating-point mean; one reads the weights
 * themselves without drawing. The last two cover partial redraws, where `changed_rows` finds the
 * span of screen rows that `draw_rows` then brings up to date in a buffer already holding the
 * earlier picture.
 */
#include "display/picture_scaler.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "display/drawing.hpp"

namespace runes {
namespace {

struct Picture {
    Size size;
    std::vector<std::uint32_t> words;
    std::uint32_t at(int x, int y) const {
        // The row is widened before the multiplication, so the index is computed in std::size_t
        // and not in int. Rows lie end to end, which matches the stride that `scaled` passes.
        return words[static_cast<std::size_t>(y) * size.width + static_cast<std::size_t>(x)];
    }
};

Picture scaled(Screen const& screen, Size size, PixelShape shape) {
    // The words start at 0, while a drawn word has 0xFF in its top byte, so a pixel the scaler
    // skipped can't pass for opaque black.
    Picture picture{size,
                    std::vector<std::uint32_t>(static_cast<std::size_t>(size.width) * size.height)};
    PictureScaler scaler(size, shape);
    scaler.draw(screen, picture.words, size.width);
    return picture;
}

std::uint32_t word_of(Screen const& screen, Point p) {
    return picture_word(screen.displayed_colour(p));
}

// Shift 16 takes red, 8 green and 0 blue: from 0xFF5555FF, the word of colour 55 55 FF, shift 0
// gives 255 and shift 16 gives 85.
int channel(std::uint32_t word, int shift) {
    return static_cast<int>((word >> shift) & 0xFF);
}

// A screen with text, slanted lines and rows of every attribute: most kinds of detail a page has.
Screen busy_screen() {
    Screen screen;
    screen.set_mode();
    screen.set_colour(5, 7);
    screen.locate(3, 5);
    screen.print_text("RUNE ORVEX! The quick brown fox");
    draw_line(screen, {0, 349}, {639, 0}, 14);
    draw_line(screen, {100, 20}, {130, 330}, 11);
    // Blocks 7 pixels wide step through the attributes and start one later on each row down: row
    // 200 begins with 0, row 201 with 1. Neighbouring rows here differ in every column, so a wrong
    // source row shows.
    for (int a = 0; a < k_palette_size; ++a)
        for (int x = 0; x < k_screen_width; ++x)
            screen.plot({x, 200 + a}, (x / 7 + a) % 16);
    return screen;
}

TEST(PictureScaler, WholeMultiplesRepeatEachPixelExactly) {
    struct Case {
        Size output;
        PixelShape shape;
        int factor;
    };
    Screen const screen = busy_screen();
    for (Case const& c :
         {Case{{640, 350}, PixelShape::square, 1}, Case{{1280, 700}, PixelShape::square, 2},
          Case{{1920, 1080}, PixelShape::square, 3}}) {
        Picture const picture = scaled(screen, c.output, c.shape);
        // At factor 3 the picture is 1920 x 1050 in an output 1080 high, so the comparison starts
        // at the rectangle's corner and leaves out the bars.
        Rect const rect = letterbox(c.output, c.shape);
        int mismatches = 0;
        for (int y = 0; y < rect.height; ++y)
            for (int x = 0; x < rect.width; ++x)
                if (picture.at(rect.x + x, rect.y + y) !=
                    word_of(screen, {x / c.factor, y / c.factor}))
                    ++mismatches;
        EXPECT_EQ(mismatches, 0) << c.output.width << "x" << c.output.height;
    }
}

// The fault of filtering that is not area-exact: rows alternately 1 and 2 pixels tall.
TEST(PictureScaler, EveryScreenRowAndColumnCoversTheSameLengthTo1Of256) {
    for (Size output :
         {Size{640, 480}, Size{1001, 777}, Size{1280, 960}, Size{2880, 2160}, Size{412, 309}}) {
        PictureScaler const scaler(output, PixelShape::tall);
        Rect const picture = scaler.picture();
        // An output row or column shares 256 units among the screen rows or columns it overlaps,
        // and the units a source receives in all are its length on the output. For 350 rows on 480
        // the ideal is 256 * 480 / 350 = 351.09, so a row must get 351 or 352. A failing ASSERT
        // leaves only this lambda, so the other axis is still checked.
        auto check_axis = [&](int sources, int length, auto taps_of, char const* axis) {
            std::vector<int> covered(static_cast<std::size_t>(sources), 0);
            for (int o = 0; o < length; ++o) {
                int sum = 0;
                for (PictureScaler::Tap const tap : taps_of(o)) {
                    covered[static_cast<std::size_t>(tap.source)] += tap.weight;
                    sum += tap.weight;
                }
                ASSERT_EQ(sum, 256) << axis << " " << o;
            }
            double const ideal = 256.0 * length / sources;
            for (int s = 0; s < sources; ++s)
                EXPECT_LE(std::abs(covered[static_cast<std::size_t>(s)] - ideal), 1.0)
                    << output.width << "x" << output.height << " " << axis << " " << s;
        };
        check_axis(
            k_screen_width, picture.width, [&](int x) { return scaler.column_taps(x); }, "column");
        check_axis(
            k_screen_height, picture.height, [&](int y) { return scaler.row_taps(y); }, "row");
    }
}

TEST(PictureScaler, OneWhiteRowShowsAsTallAsEveryOther) {
    Size const output{640, 480};
    std::vector<double> heights;
    for (int row : {0, 1, 2, 3, 100, 173, 349}) {
        Screen screen;
        screen.set_mode();
        for (int x = 0; x < k_screen_width; ++x)
            screen.plot({x, row}, 15);
        Picture const picture = scaled(screen, output, PixelShape::tall);
        // However the white row is split over output rows, the red values down one column add up
        // to 255 times its height. That height should be 480 / 350 = 1.371 rows, and the tolerance
        // of 0.02 allows about 5 levels of rounding in the sum.
        int sum = 0;
        for (int y = 0; y < output.height; ++y)
            sum += channel(picture.at(320, y), 16);
        heights.push_back(sum / 255.0);
    }
    for (double height : heights)
        EXPECT_NEAR(height, 480.0 / 350.0, 0.02);
}

TEST(PictureScaler, EdgePixelsBlendTheirNeighboursByOverlap) {
    Screen screen;
    screen.set_mode();
    for (int y = 0; y < k_screen_height; ++y)
        screen.plot({1, y}, 9);  // 55 55 FF by 00 00 00
    // At 1.5x output column 1 covers half of screen column 0 and half of column 1.
    Picture const picture = scaled(screen, {960, 525}, PixelShape::square);
    EXPECT_EQ(picture.at(0, 10), k_opaque_black);
    EXPECT_EQ(picture.at(1, 10), 0xFF2B2B80u);  // 0x55 / 2 and 0xFF / 2, rounded to nearest
    // Output column 2 covers screen columns 1.33 to 2, wholly inside the coloured one, so nothing
    // is blended.
    EXPECT_EQ(picture.at(2, 10), 0xFF5555FFu);
    EXPECT_EQ(picture.at(3, 10), k_opaque_black);
}

TEST(PictureScaler, BarsAreBlackAndThePictureSitsInTheLetterbox) {
    Screen screen;
    screen.set_mode();
    screen.set_colour(5, 7);  // light grey everywhere
    Picture const picture = scaled(screen, {1920, 1080}, PixelShape::tall);
    std::uint32_t const grey = 0xFFAAAAAAu;
    EXPECT_EQ(picture.at(239, 540), k_opaque_black);
    EXPECT_EQ(picture.at(240, 540), grey);
    EXPECT_EQ(picture.at(1679, 0), grey);
    EXPECT_EQ(picture.at(1680, 1079), k_opaque_black);
    // The exact count also rules out a blend with the bars at the picture's edge and a rounding
    // loss in a flat area.
    EXPECT_EQ(std::ranges::count(picture.words, grey), 1440 * 1080);
}

// The exact area-weighted mean in floating point, as the reference the fixed point must meet.
std::uint32_t reference_word(Screen const& screen, Rect rect, int x, int y) {
    // Screen columns and rows per output pixel, below 1 where the picture is enlarged. Output
    // pixel x covers the screen from x * sx to (x + 1) * sx.
    double const sx = static_cast<double>(k_screen_width) / rect.width;
    double const sy = static_cast<double>(k_screen_height) / rect.height;
    double sum[3] = {};
    for (int row = static_cast<int>(y * sy); row < k_screen_height && row < (y + 1) * sy; ++row)
        for (int col = static_cast<int>(x * sx); col < k_screen_width && col < (x + 1) * sx;
             ++col) {
            // The overlap is the nearer of the two right ends less the farther of the two left
            // ends. With sx = 2/3 and x = 1 the pixel covers 0.667 to 1.333, so columns 0 and 1
            // each get 0.333, half of its width.
            double const wx = std::min(col + 1.0, (x + 1) * sx) - std::max<double>(col, x * sx);
            double const wy = std::min(row + 1.0, (y + 1) * sy) - std::max<double>(row, y * sy);
            Rgb const c = screen.displayed_colour({col, row});
            sum[0] += c.red * wx * wy;
            sum[1] += c.green * wx * wy;
            sum[2] += c.blue * wx * wy;
        }
    double const area = sx * sy;
    return picture_word({static_cast<std::uint8_t>(std::lround(sum[0] / area)),
                         static_cast<std::uint8_t>(std::lround(sum[1] / area)),
                         static_cast<std::uint8_t>(std::lround(sum[2] / area))});
}

TEST(PictureScaler, MatchesTheExactAreaMeanWithin2OfEachChannel) {
    // The seed is fixed and the generator's sequence is set by the standard, so each run tests the
    // same screen.
    std::mt19937 random(14);
    Screen screen;
    screen.set_mode();
    for (int y = 0; y < k_screen_height; ++y) {
        // Testing `y > 0` first keeps row 0 from reading a row above the screen.
        bool const repeat = y > 0 && random() % 3 == 0;  // rows like the one above are reused
        for (int x = 0; x < k_screen_width; ++x)
            screen.plot({x, y}, repeat ? screen.attribute({x, y - 1}) : int(random() % 16));
    }
    // The sizes run from enlarging to heavy shrinking: at 7 x 5 one output row averages 350 / 5 =
    // 70 screen rows, so small errors in many weights have the room to add up.
    for (Size output : {Size{1001, 777}, Size{640, 480}, Size{333, 250}, Size{7, 5}}) {
        Picture const picture = scaled(screen, output, PixelShape::tall);
        Rect const rect = letterbox(output, PixelShape::tall);
        int worst = 0;
        for (int y = 0; y < rect.height; ++y)
            for (int x = 0; x < rect.width; ++x) {
                std::uint32_t const got = picture.at(rect.x + x, rect.y + y);
                std::uint32_t const want = reference_word(screen, rect, x, y);
                for (int shift : {0, 8, 16})
                    worst = std::max(worst, std::abs(channel(got, shift) - channel(want, shift)));
            }
        EXPECT_LE(worst, 2) << output.width << "x" << output.height;
    }
}

TEST(PictureScaler, RedrawingTheChangedRowsGivesTheWholeNewPicture) {
    for (Size output : {Size{1001, 777}, Size{640, 480}, Size{1280, 700}}) {
        Screen const before = busy_screen();
        Screen after = before;
        draw_line(after, {10, 100}, {600, 120}, 5);
        after.locate(20, 3);
        after.print_text("changed");
        RowSpan const changed = changed_rows(before, after);
        // The buffer starts as the full picture of `before`, so the final comparison fails both
        // when a changed row is missed and when a row or bar outside the span is damaged. At 640 x
        // 480 some output rows blend two screen rows, so a redraw must also reach those that only
        // partly overlap the span.
        Picture updated = scaled(before, output, PixelShape::tall);
        PictureScaler scaler(output, PixelShape::tall);
        RowSpan const drawn = scaler.draw_rows(after, changed, updated.words, output.width);
        EXPECT_FALSE(drawn.empty());
        EXPECT_TRUE(updated.words == scaled(after, output, PixelShape::tall).words)
            << output.width << "x" << output.height;
    }
}

TEST(ChangedRows, FromTheFirstToTheLastDifferingRowOrAllForAPaletteChange) {
    Screen const before = busy_screen();
    EXPECT_TRUE(changed_rows(before, before).empty());
    Screen after = before;
    after.plot({3, 5}, 1);
    after.plot({630, 300}, 1);
    // The span's end is one past the last differing row: rows 5 and 300 differ, so it is 5 to 301,
    // and the equal rows between them are included.
    EXPECT_EQ(changed_rows(before, after), (RowSpan{5, 301}));
    Screen recoloured = before;
    // The stored attributes stay equal here and only the background's palette entry differs, so
    // comparing pixels alone would find no change.
    recoloured.set_colour(5, 1);
    EXPECT_EQ(changed_rows(before, recoloured), (RowSpan{0, k_screen_height}));
}

}  // namespace
}  // namespace runes
