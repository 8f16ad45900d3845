// Finds where a picture lies, pixel for pixel, within a screenshot, for the window tests on a
// compositor that places windows itself. Prints "X Y"; status 1 when it is not there.
// Run: locate_picture SCREENSHOT.png PICTURE.png
#include <cstdio>
#include <cstring>

#include "e2e/snapshot_reader.hpp"

namespace {

using runes::testing::RgbPicture;

bool lies_at(RgbPicture const& screen, RgbPicture const& picture, int x, int y) {
    std::size_t const row_bytes = static_cast<std::size_t>(picture.width) * 3;
    for (int row = 0; row < picture.height; ++row) {
        std::uint8_t const* const a =
            screen.rgb.data() + (static_cast<std::size_t>(y + row) * screen.width + x) * 3;
        std::uint8_t const* const b =
            picture.rgb.data() + static_cast<std::size_t>(row) * row_bytes;
        if (std::memcmp(a, b, row_bytes) != 0) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: locate_picture SCREENSHOT.png PICTURE.png\n");
        return 2;
    }
    RgbPicture const screen = runes::testing::read_rgb(argv[1]);
    RgbPicture const picture = runes::testing::read_rgb(argv[2]);
    if (screen.width == 0 || picture.width == 0) {
        std::fprintf(stderr, "locate_picture: cannot read the pictures\n");
        return 2;
    }
    for (int y = 0; y + picture.height <= screen.height; ++y)
        for (int x = 0; x + picture.width <= screen.width; ++x)
            if (lies_at(screen, picture, x, y)) {
                std::printf("%d %d\n", x, y);
                return 0;
            }
    return 1;
}
