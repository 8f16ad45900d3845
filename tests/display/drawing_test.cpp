#include "display/drawing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "support/screen_text.hpp"

namespace runes {
namespace {

using runes::testing::count_attribute;

std::vector<Point> lit_pixels(Screen const& screen) {
    std::vector<Point> lit;
    for (int y = 0; y < k_screen_height; ++y)
        for (int x = 0; x < k_screen_width; ++x)
            if (screen.attribute({x, y}) != 0) lit.push_back({x, y});
    return lit;
}

Screen screen_in_mode() {
    Screen screen;
    screen.set_mode();
    return screen;
}

struct LineCase {
    Point a;
    Point b;
    std::vector<Point> expected;  // ordered by y, then x
};

std::vector<Point> sorted(std::vector<Point> points) {
    std::sort(points.begin(), points.end(),
              [](Point p, Point q) { return std::pair(p.y, p.x) < std::pair(q.y, q.x); });
    return points;
}

class LineRule : public ::testing::TestWithParam<LineCase> {};

// Test names say which line each case draws, the same on every build.
std::string line_name(::testing::TestParamInfo<LineCase> const& info) {
    LineCase const& c = info.param;
    return "from_" + std::to_string(c.a.x) + "_" + std::to_string(c.a.y) + "_to_" +
           std::to_string(c.b.x) + "_" + std::to_string(c.b.y);
}

TEST_P(LineRule, LightsExactlyTheQuarterPixelRulePixelsInBothDirections) {
    for (bool reversed : {false, true}) {
        Screen screen = screen_in_mode();
        LineCase const& c = GetParam();
        if (reversed)
            draw_line(screen, c.b, c.a, 5);
        else
            draw_line(screen, c.a, c.b, 5);
        EXPECT_EQ(lit_pixels(screen), sorted(c.expected)) << (reversed ? "reversed" : "forward");
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Examples, LineRule,
    ::testing::Values(
        // Wide line: the minor axis steps as soon as it is a quarter pixel off.
        LineCase{{0, 0}, {8, 3}, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {7, 3}, {8, 3}}},
        LineCase{{0, 0}, {6, 6}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}}},
        LineCase{{0, 0}, {3, 8}, {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}, {3, 6}, {3, 7}, {3, 8}}},
        LineCase{{0, 0}, {10, 1}, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}}},
        LineCase{{50, 45}, {70, 20},
                 {{50, 45}, {51, 44}, {52, 43}, {53, 42}, {53, 41}, {54, 40}, {55, 39}, {56, 38},
                  {57, 37}, {57, 36}, {58, 35}, {59, 34}, {60, 33}, {61, 32}, {61, 31}, {62, 30},
                  {63, 29}, {64, 28}, {65, 27}, {65, 26}, {66, 25}, {67, 24}, {68, 23}, {69, 22},
                  {69, 21}, {70, 20}}},
        LineCase{{7, 9}, {7, 9}, {{7, 9}}},
        LineCase{{4, 2}, {4, 5}, {{4, 2}, {4, 3}, {4, 4}, {4, 5}}},
        LineCase{{2, 3}, {6, 3}, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}}),
    line_name);
// clang-format on

TEST(DrawLine, SetsDrawingColourAndCurrentPointToTheSecondPoint) {
    Screen screen = screen_in_mode();
    screen.set_colour(5, 7);
    draw_line(screen, {100, 100}, {10, 20});
    EXPECT_EQ(screen.drawing_colour(), 5);
    EXPECT_EQ(screen.current_point(), (Point{10, 20}));
    EXPECT_EQ(screen.attribute({10, 20}), 5);
    draw_line(screen, {300, 40}, {200, 30}, 14, LineKind::filled_box);
    EXPECT_EQ(screen.drawing_colour(), 14);
    EXPECT_EQ(screen.current_point(), (Point{200, 30}));
}

TEST(DrawLine, BoxOutlinesBothCornersAndNothingInside) {
    Screen screen = screen_in_mode();
    draw_line(screen, {637, 347}, {3, 3}, 14, LineKind::box);
    EXPECT_EQ(count_attribute(screen, {3, 3}, {3, 347}, 14), 345);
    EXPECT_EQ(count_attribute(screen, {637, 3}, {637, 347}, 14), 345);
    EXPECT_EQ(count_attribute(screen, {3, 3}, {637, 3}, 14), 635);
    EXPECT_EQ(count_attribute(screen, {3, 347}, {637, 347}, 14), 635);
    EXPECT_EQ(count_attribute(screen, {4, 4}, {636, 346}, 14), 0);
    EXPECT_EQ(lit_pixels(screen).size(), 2u * 345 + 2u * 633);
}

TEST(DrawLine, FilledBoxIncludesBothCorners) {
    Screen screen = screen_in_mode();
    draw_line(screen, {553, 289}, {511, 236}, 5, LineKind::filled_box);
    EXPECT_EQ(count_attribute(screen, {511, 236}, {553, 289}, 5), 43 * 54);
    EXPECT_EQ(lit_pixels(screen).size(), 43u * 54u);
}

TEST(SetPixel, UsesTheTextColourWhenNoneIsGivenAndMovesThePen) {
    Screen screen = screen_in_mode();
    screen.set_colour(5, 7);
    set_pixel(screen, {50, 64}, 11);
    EXPECT_EQ(screen.attribute({50, 64}), 11);
    EXPECT_EQ(screen.drawing_colour(), 11);
    // A plain line takes the text colour, never the drawing colour left by set_pixel.
    draw_line(screen, {50, 64}, {50, 16});
    EXPECT_EQ(screen.attribute({50, 64}), 5);
    EXPECT_EQ(screen.drawing_colour(), 5);
    set_pixel(screen, {9, 8});
    EXPECT_EQ(screen.attribute({9, 8}), 5);
    EXPECT_EQ(screen.current_point(), (Point{9, 8}));
}

struct PathCase {
    char const* path;
    int width;
    int height;
};

class PathOutline : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathOutline, DrawsTheRectangleInTheDrawingColourAndReturnsToItsStart) {
    PathCase const& c = GetParam();
    Screen screen = screen_in_mode();
    screen.set_colour(5, 7);
    Point const start{200, 100};
    set_pixel(screen, start, 14);
    draw_path(screen, c.path);
    Point const far{start.x + c.width - 1, start.y + c.height - 1};
    EXPECT_EQ(count_attribute(screen, start, far, 14), 2 * c.width + 2 * c.height - 4);
    EXPECT_EQ(lit_pixels(screen).size(), static_cast<std::size_t>(2 * c.width + 2 * c.height - 4));
    EXPECT_EQ(screen.attribute(far), 14);
    EXPECT_EQ(screen.current_point(), start);
    EXPECT_EQ(screen.drawing_colour(), 14);
}

INSTANTIATE_TEST_SUITE_P(GamePaths, PathOutline,
                         ::testing::Values(PathCase{"R45D56L45U56", 46, 57},
                                           PathCase{"R85D110L85U110", 86, 111},
                                           PathCase{"R90D112L90U112", 91, 113},
                                           PathCase{"R34D40L34U40", 35, 41}),
                         [](::testing::TestParamInfo<PathCase> const& info) {
                             return std::string(info.param.path);
                         });

TEST(DrawPath, AfterClearScreenStartsAtTheCentreInTheTextColour) {
    Screen screen = screen_in_mode();
    screen.set_colour(5, 7);
    screen.clear_screen();
    draw_path(screen, "R3");
    EXPECT_EQ(count_attribute(screen, {320, 175}, {323, 175}, 5), 4);
    EXPECT_EQ(screen.current_point(), (Point{323, 175}));
}

TEST(DrawPath, RecognisesOnlyMovesWithCounts) {
    for (char const* good : {"R45D56L45U56", "U1", "D10L2"})
        EXPECT_TRUE(is_valid_path(good)) << good;
    for (char const* bad : {"", "R", "R0", "r4", "X3", "R 4", "R-4", "4R", "R4D"})
        EXPECT_FALSE(is_valid_path(bad)) << bad;
}

TEST(DrawPathDeathTest, MalformedPathFailsLoudlyInDebugAndDrawsNothingOtherwise) {
#ifdef NDEBUG
    Screen screen = screen_in_mode();
    draw_path(screen, "R10Q5");
    EXPECT_TRUE(lit_pixels(screen).empty());
#else
    EXPECT_DEATH(
        {
            Screen screen = screen_in_mode();
            draw_path(screen, "R10Q5");
        },
        "");
#endif
}

TEST(Clipping, PixelsOffTheScreenAreNeverDrawn) {
    Screen screen = screen_in_mode();
    draw_line(screen, {-20, 340}, {700, 360}, 5, LineKind::filled_box);
    set_pixel(screen, {640, 0}, 5);
    draw_line(screen, {630, 5}, {660, 5}, 5);
    EXPECT_EQ(count_attribute(screen, {0, 340}, {639, 349}, 5), 640 * 10);
    EXPECT_EQ(count_attribute(screen, {630, 5}, {639, 5}, 5), 10);
}

}  // namespace
}  // namespace runes
