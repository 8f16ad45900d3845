/*
 * Checks the arithmetic that places a picture in a window and picks a window size for a screen.
 * One test parses each record of a table file and compares the letterbox rectangle and whole
 * factors with it; the others state their sizes by hand. Tall pixels give a base of 640 x 480 and
 * square ones 640 x 350, and the expected sizes are multiples of these or the base shrunk to fit.
 */
#include "display/picture_layout.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

namespace runes {
namespace {

struct LayoutRecord {
    Size output;
    PixelShape shape;
    Rect picture;
    Size factors;
};

std::optional<LayoutRecord> parse_record(std::string const& line) {
    LayoutRecord r{};
    char shape[16] = {};
    // The width of 15 leaves room for the terminating zero in `shape`. All nine conversions must
    // succeed, so a line cut short gives nothing instead of a record filled up with zeros.
    if (std::sscanf(line.c_str(), "%dx%d %15s %d,%d %dx%d %dx%d", &r.output.width, &r.output.height,
                    shape, &r.picture.x, &r.picture.y, &r.picture.width, &r.picture.height,
                    &r.factors.width, &r.factors.height) != 9)
        return std::nullopt;
    r.shape = std::string(shape) == "square" ? PixelShape::square : PixelShape::tall;
    return r;
}

TEST(PictureLayout, EverySizeOfTheSharedTable) {
    std::ifstream table(RUNES_LAYOUT_TABLE);
    ASSERT_TRUE(table) << RUNES_LAYOUT_TABLE;
    int records = 0;
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::optional<LayoutRecord> const r = parse_record(line);
        ASSERT_TRUE(r) << "malformed line: " << line;
        ++records;
        Rect const picture = letterbox(r->output, r->shape);
        EXPECT_EQ(picture, r->picture) << line;
        EXPECT_EQ(whole_factors({picture.width, picture.height}), r->factors) << line;
    }
    // A table of comments and blank lines alone would pass the loop without one comparison.
    EXPECT_GT(records, 0);
}

TEST(PictureLayout, OpensAtTheLargestWholeMultipleThatFits) {
    EXPECT_EQ(initial_window_size(0, {1920, 1040}, PixelShape::tall), (Size{1280, 960}));
    // Three times 480 is 1440, more than the 1400 rows there are, so the scale stays at 2 although
    // the width would allow 4.
    EXPECT_EQ(initial_window_size(0, {2560, 1400}, PixelShape::tall), (Size{1280, 960}));
    EXPECT_EQ(initial_window_size(0, {800, 500}, PixelShape::tall), (Size{640, 480}));
    EXPECT_EQ(initial_window_size(0, {1920, 1040}, PixelShape::square), (Size{1280, 700}));
    // A scale other than 0 is taken as asked, even past the area, on a screen that holds the base
    // size.
    EXPECT_EQ(initial_window_size(3, {800, 600}, PixelShape::tall), (Size{1920, 1440}));
    EXPECT_EQ(initial_window_size(1, {1920, 1080}, PixelShape::square), (Size{640, 350}));
    EXPECT_EQ(largest_scale({1920, 1080}, PixelShape::tall), 2);
    EXPECT_EQ(largest_scale({1920, 1080}, PixelShape::square), 3);
}

// Below 640 x 480 the window fits the screen, below its usual least size, in the picture's shape.
TEST(PictureLayout, OnAScreenSmallerThanTheBaseTheWindowFitsIt) {
    struct Case {
        int scale;
        Size area;
        PixelShape shape;
        Size least;
        Size opening;
    };
    // The tighter side sets the size and the other is cut to a whole number: 400 rows give 400 * 4
    // / 3 = 533 tall-pixel columns, and 300 rows give 300 * 640 / 350 = 548 square ones. An area
    // of 0 x 0 gets the base size.
    for (Case const& c : {
             Case{0, {640, 400}, PixelShape::tall, {533, 400}, {533, 400}},
             Case{1, {800, 400}, PixelShape::tall, {533, 400}, {533, 400}},
             Case{0, {600, 600}, PixelShape::tall, {600, 450}, {600, 450}},
             Case{0, {640, 300}, PixelShape::square, {548, 300}, {548, 300}},
             Case{0, {640, 480}, PixelShape::tall, {640, 480}, {640, 480}},
             Case{0, {0, 0}, PixelShape::tall, {640, 480}, {640, 480}},
         }) {
        EXPECT_EQ(least_window_size(c.area, c.shape), c.least);
        EXPECT_EQ(initial_window_size(c.scale, c.area, c.shape), c.opening);
    }
}

}  // namespace
}  // namespace runes
