// PNG files as any reader decodes them: the screen as a 16-colour palette picture of the colours
// it shows, scaled pictures as RGB, and the smallest form of a picture exact to the last pixel.
#include "platform/posix/png.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "display/screen.hpp"
#include "support/scratch_folder.hpp"

namespace runes {
namespace {

namespace fs = std::filesystem;
using PngTest = runes::testing::ScratchFolderTest;

struct Decoded {
    int colour_type = -1;
    int bit_depth = -1;
    std::vector<std::uint8_t> pixels;  // as RGB or RGBA, whatever the file holds
};

// The pixels as libpng's simple reader gives them, and the header's colour type and depth.
Decoded decode(fs::path const& path, png_uint_32 format) {
    std::ifstream file(path, std::ios::binary);
    std::vector<char> const bytes(std::istreambuf_iterator<char>(file), {});
    Decoded decoded;
    if (bytes.size() < 33) return decoded;
    decoded.bit_depth = static_cast<std::uint8_t>(bytes[24]);
    decoded.colour_type = static_cast<std::uint8_t>(bytes[25]);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return decoded;
    image.format = format;
    decoded.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, decoded.pixels.data(), 0, nullptr))
        decoded.pixels.clear();
    return decoded;
}

TEST_F(PngTest, TheScreenIsASixteenColourPalettePictureOfTheColoursItShows) {
    Screen screen;
    screen.set_mode();
    screen.set_colour(5, 9);  // colour 0 shown as the background of the page
    for (int y = 0; y < k_screen_height; ++y)
        for (int x = 0; x < k_screen_width; ++x)
            screen.plot({x, y}, (x / 3 + y / 7) % k_palette_size);
    fs::path const path = scratch() / "screen.png";
    ASSERT_EQ(write_screen_png(path, screen), "");
    Decoded const decoded = decode(path, PNG_FORMAT_RGB);
    EXPECT_EQ(decoded.colour_type, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(decoded.bit_depth, 4);
    std::vector<std::uint8_t> rgb(k_rgb_frame_bytes);
    render_rgb(screen, rgb);
    EXPECT_TRUE(decoded.pixels == rgb) << "the colours differ from those shown";
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch()), {}), 1) << "a temporary stayed";
}

TEST(PictureWords, BecomeTheirRgbTriplesAtAnyLengthWithinTheirRow) {
    for (std::size_t count = 0; count <= 21; ++count) {
        std::vector<std::uint32_t> words;
        std::vector<std::uint8_t> expected;
        for (std::size_t i = 0; i < count; ++i) {
            std::uint8_t const r = static_cast<std::uint8_t>(10 * i + 1);
            std::uint32_t const alpha = (0xFFu - static_cast<std::uint32_t>(i)) << 24;
            words.push_back(alpha | std::uint32_t{r} << 16 | std::uint32_t(r + 1) << 8 |
                            std::uint32_t(r + 2));
            expected.insert(expected.end(), {r, static_cast<std::uint8_t>(r + 1),
                                             static_cast<std::uint8_t>(r + 2)});
        }
        expected.push_back(0xEE);  // past the row: untouched
        std::vector<std::uint8_t> rgb(3 * count + 1, 0xEE);
        words_to_rgb(words, std::span(rgb).first(3 * count));
        EXPECT_EQ(rgb, expected) << count << " words";
    }
}

TEST_F(PngTest, AScaledPictureIsItsWordsAsRgb) {
    Size const size{7, 3};
    std::vector<std::uint32_t> words;
    for (std::uint32_t i = 0; i < 21; ++i)
        words.push_back(0xFF000000u | (i * 0x0B0705u));
    int const folder = ::open(scratch().c_str(), O_RDONLY | O_DIRECTORY);
    std::string const name = "0001.png";
    std::string const temporary = ".0001.png.1.tmp";
    ASSERT_EQ(write_picture_png({folder, name, temporary}, words, size), "");
    ::close(folder);
    Decoded const decoded = decode(scratch() / name, PNG_FORMAT_RGB);
    EXPECT_EQ(decoded.colour_type, PNG_COLOR_TYPE_RGB);
    std::vector<std::uint8_t> expected(words.size() * 3);
    words_to_rgb(words, expected);
    EXPECT_EQ(decoded.pixels, expected);
    EXPECT_FALSE(fs::exists(scratch() / temporary));
}

// RGBA pixels of `colours` colours: some translucent, some grey, as a case needs them.
std::vector<std::uint8_t> picture_of(int width, int height, int colours, bool grey, bool opaque) {
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) {
        int const c = (i * 7 + i / width) % colours;
        auto const level = static_cast<std::uint8_t>(c * 255 / std::max(1, colours - 1));
        pixels.insert(pixels.end(),
                      {level, grey ? level : static_cast<std::uint8_t>(c % 7 * 30),
                       grey ? level : static_cast<std::uint8_t>(c / 7 * 9),
                       opaque ? std::uint8_t{255} : static_cast<std::uint8_t>(255 - c % 5 * 60)});
    }
    return pixels;
}

// The smallest form is chosen by the picture, and every form decodes to the same pixels.
TEST_F(PngTest, TheSmallestFormOfAPictureGivesBackItsPixelsExactly) {
    struct Case {
        char const* what;
        int colours;
        bool grey;
        bool opaque;
        int colour_type;
        int bit_depth;
    };
    for (Case const c : {Case{"two colours", 2, false, false, PNG_COLOR_TYPE_PALETTE, 1},
                         {"four", 4, false, true, PNG_COLOR_TYPE_PALETTE, 2},
                         {"sixteen", 16, false, false, PNG_COLOR_TYPE_PALETTE, 4},
                         {"an icon's", 49, false, false, PNG_COLOR_TYPE_PALETTE, 8},
                         {"grey, opaque", 1000, true, true, PNG_COLOR_TYPE_GRAY, 8},
                         {"grey and alpha", 1000, true, false, PNG_COLOR_TYPE_GRAY_ALPHA, 8},
                         {"opaque colours", 1000, false, true, PNG_COLOR_TYPE_RGB, 8},
                         {"all of it", 1000, false, false, PNG_COLOR_TYPE_RGB_ALPHA, 8}}) {
        std::vector<std::uint8_t> const pixels = picture_of(37, 29, c.colours, c.grey, c.opaque);
        fs::path const path = scratch() / "icon.png";
        ASSERT_EQ(write_png(path, pixels, 37, 29, PixelFormat::rgba, PngCompression::smallest), "")
            << c.what;
        Decoded const decoded = decode(path, PNG_FORMAT_RGBA);
        EXPECT_EQ(decoded.colour_type, c.colour_type) << c.what;
        EXPECT_EQ(decoded.bit_depth, c.bit_depth) << c.what;
        EXPECT_TRUE(decoded.pixels == pixels) << c.what;
    }
}

}  // namespace
}  // namespace runes
