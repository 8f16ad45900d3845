// The window's sizes: its least size grows with the display's scale, it opens at the largest whole
// multiple that fits, and on a screen smaller than its least size it fits the screen.
#include <gtest/gtest.h>

#include <vector>

#include "platform/windows/window_platform.hpp"

namespace runes {
namespace {

struct SizeCase {
    char const* what;
    int scale;
    PixelShape shape;
    unsigned dpi;
    Size work_area;  // of a client area, the frame taken off
    Size least;
    Size opening;
};

TEST(WindowSize, LeastAndOpeningSizesByScaleAndScreen) {
    PixelShape const tall = PixelShape::tall;
    std::vector<SizeCase> const cases = {
        {"1080p at 100 %", 0, tall, 96, {1904, 1001}, {640, 480}, {1280, 960}},
        {"1080p at 125 %", 0, tall, 120, {1900, 990}, {800, 600}, {1280, 960}},
        {"1080p at 150 %", 0, tall, 144, {1896, 980}, {960, 720}, {1280, 960}},
        {"4k at 200 %", 0, tall, 192, {3824, 2040}, {1280, 960}, {2560, 1920}},
        {"a laptop at 150 %, smaller than the least size",
         0,
         tall,
         144,
         {1350, 690},
         {960, 690},
         {960, 690}},
        {"640 x 400: the window fits the screen", 0, tall, 96, {630, 370}, {630, 370}, {630, 370}},
        {"--scale 1 at 200 % is the least size",
         1,
         tall,
         192,
         {3824, 2040},
         {1280, 960},
         {1280, 960}},
        {"--scale 3, more than fits: the largest that does",
         3,
         tall,
         96,
         {1904, 1001},
         {640, 480},
         {1280, 960}},
        {"square pixels", 0, PixelShape::square, 96, {1904, 1001}, {640, 350}, {1280, 700}},
    };
    for (SizeCase const& c : cases) {
        EXPECT_EQ(least_client_size(c.shape, c.dpi, c.work_area), c.least) << c.what;
        WindowSettings const settings{c.scale, StartMode::windowed, c.shape};
        EXPECT_EQ(opening_client_size(settings, c.dpi, c.work_area), c.opening) << c.what;
    }
}

}  // namespace
}  // namespace runes
