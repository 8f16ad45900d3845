#include "platform/window/title_bar.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace runes {
namespace {

TEST(TitleBar, ThePointersPlaceOnTheBar) {
    EXPECT_EQ(title_bar_part(640, 300, 12), TitleBarPart::title);
    EXPECT_EQ(title_bar_part(640, 620, 12), TitleBarPart::close_box);
    EXPECT_EQ(title_bar_part(640, 608, 23), TitleBarPart::close_box);
    EXPECT_EQ(title_bar_part(640, 607.9, 23), TitleBarPart::title);
    EXPECT_EQ(title_bar_part(640, 300, 1), TitleBarPart::border);
}

// The bar fills its rows at any scale and no further; a title too long for it is cut, not
// drawn past the close box.
TEST(TitleBar, FillsItsRowsAndKeepsTheTitleOffTheCloseBox) {
    for (int scale : {1, 2, 3}) {
        int const width = 200 * scale;
        int const rows = k_title_bar_height * scale;
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * (rows + 1), 0);
        draw_title_bar(pixels, width, width, scale, std::string(100, 'W'), true);
        EXPECT_TRUE(std::none_of(pixels.begin(), pixels.begin() + width * rows,
                                 [](std::uint32_t p) { return p == 0; }))
            << "scale " << scale;
        EXPECT_TRUE(std::all_of(pixels.begin() + width * rows, pixels.end(),
                                [](std::uint32_t p) { return p == 0; }));
        std::uint32_t const close_colour = pixels[static_cast<std::size_t>(width) - 1];
        for (int y = 0; y < rows; ++y)
            for (int x = width - 32 * scale; x < width - 24 * scale; ++x)
                EXPECT_EQ(pixels[static_cast<std::size_t>(y) * width + x], close_colour)
                    << "the title reaches into the close box at " << x << ", " << y;
    }
}

TEST(TitleBar, TheArrowIsOpaqueOnlyWhereDrawn) {
    std::vector<std::uint32_t> pixels(
        static_cast<std::size_t>(k_arrow_size.width * k_arrow_size.height * 4));
    draw_arrow(pixels, 2);
    EXPECT_EQ(pixels[0], 0xFF000000u);                                            // the tip
    EXPECT_EQ(pixels[static_cast<std::size_t>(k_arrow_size.width * 2) - 1], 0u);  // clear
}

}  // namespace
}  // namespace runes
