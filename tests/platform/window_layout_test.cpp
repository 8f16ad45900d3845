#include "platform/window_layout.hpp"

#include <gtest/gtest.h>

namespace runes {
namespace {

TEST(WindowLayout, LetterboxKeepsThePictureShapeCentredInBlack) {
    struct Case {
        Size output;
        PixelShape shape;
        Rect picture;
    };
    for (Case const& c : {
             Case{{640, 480}, PixelShape::tall, {0, 0, 640, 480}},
             Case{{1280, 960}, PixelShape::tall, {0, 0, 1280, 960}},
             Case{{1920, 1080}, PixelShape::tall, {240, 0, 1440, 1080}},  // pillarbox
             Case{{1000, 1000}, PixelShape::tall, {0, 125, 1000, 750}},   // letterbox
             Case{{640, 350}, PixelShape::square, {0, 0, 640, 350}},
             Case{{1920, 1080}, PixelShape::square, {0, 15, 1920, 1050}},
             Case{{700, 350}, PixelShape::square, {30, 0, 640, 350}},
         })
        EXPECT_EQ(letterbox(c.output, c.shape), c.picture)
            << c.output.width << "x" << c.output.height;
}

TEST(WindowLayout, WholeFactorsReachThePictureSoLinearFilteringOnlyShrinks) {
    EXPECT_EQ(whole_factors({640, 350}), (Size{1, 1}));
    EXPECT_EQ(whole_factors({640, 480}), (Size{1, 2}));   // 700 rows shrink to 480
    EXPECT_EQ(whole_factors({1280, 960}), (Size{2, 3}));  // 1050 rows shrink to 960
    EXPECT_EQ(whole_factors({1440, 1080}), (Size{3, 4}));
    EXPECT_EQ(whole_factors({1, 1}), (Size{1, 1}));
}

TEST(WindowLayout, OpensAtTheLargestWholeMultipleThatFits) {
    EXPECT_EQ(initial_window_size(0, {1920, 1040}, PixelShape::tall), (Size{1280, 960}));
    EXPECT_EQ(initial_window_size(0, {2560, 1400}, PixelShape::tall), (Size{1280, 960}));
    EXPECT_EQ(initial_window_size(0, {800, 400}, PixelShape::tall),
              (Size{640, 480}));  // at least 1x
    EXPECT_EQ(initial_window_size(0, {1920, 1040}, PixelShape::square), (Size{1280, 700}));
    EXPECT_EQ(initial_window_size(3, {800, 600}, PixelShape::tall), (Size{1920, 1440}));
    EXPECT_EQ(initial_window_size(1, {1920, 1080}, PixelShape::square), (Size{640, 350}));
}

}  // namespace
}  // namespace runes
