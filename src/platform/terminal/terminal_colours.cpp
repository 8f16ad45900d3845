// The standard colours as the PC shows them, and the 256-colour palette as xterm defines it: a
// 6 x 6 x 6 cube of levels 0, 95, 135, 175, 215, 255 and a ramp of 24 greys from 8 to 238.
#include "platform/terminal/terminal_colours.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace runes {
namespace {

// Turns an RGB colour into the parameters of a terminal colour sequence, at the depth the caller
// names. The two reduced depths first search for the closest colour the terminal can show, by
// squared distance over the three channels; truecolour passes the channels through. Only
// parameters are appended, so the caller supplies the introducer, the separators and the final
// letter. Entry order in this table matters, because an entry's index becomes its colour code.
constexpr std::array<Rgb, 16> k_standard_colours = {{
    {0x00, 0x00, 0x00},
    {0xAA, 0x00, 0x00},
    {0x00, 0xAA, 0x00},
    {0xAA, 0x55, 0x00},
    {0x00, 0x00, 0xAA},
    {0xAA, 0x00, 0xAA},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0xFF, 0x55, 0x55},
    {0x55, 0xFF, 0x55},
    {0xFF, 0xFF, 0x55},
    {0x55, 0x55, 0xFF},
    {0xFF, 0x55, 0xFF},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF},
}};

constexpr std::array<int, 6> k_cube_levels = {0, 95, 135, 175, 215, 255};
constexpr int k_cube_start = 16;
constexpr int k_grey_start = 232;
constexpr int k_greys = 24;

// The root is left out because distances are only compared; the largest, 3 * 255 * 255 = 195075,
// fits an int.
int distance(Rgb a, Rgb b) {
    auto square = [](int x, int y) { return (x - y) * (x - y); };
    return square(a.red, b.red) + square(a.green, b.green) + square(a.blue, b.blue);
}

// Takes indexes from 16 up; a lower one would give negative cube steps. Index 110 is cube entry
// 94, steps 2, 3 and 4, so 135, 175, 215.
Rgb palette_colour(int index) {
    if (index >= k_grey_start) {
        auto const level = static_cast<std::uint8_t>(8 + 10 * (index - k_grey_start));
        return {level, level, level};
    }
    int const cube = index - k_cube_start;
    auto level = [](int step) { return static_cast<std::uint8_t>(k_cube_levels[step]); };
    return {level(cube / 36), level(cube / 6 % 6), level(cube % 6)};
}

}  // namespace

int nearest_standard_colour(Rgb colour) {
    auto const nearest = std::min_element(
        k_standard_colours.begin(), k_standard_colours.end(),
        [colour](Rgb a, Rgb b) { return distance(colour, a) < distance(colour, b); });
    return static_cast<int>(nearest - k_standard_colours.begin());
}

// The distance separates by channel, so the nearest cube entry takes each channel's nearest level.
int nearest_palette_colour(Rgb colour) {
    // On a tie the lower level wins: 115 is 20 from both 95 and 135 and gives step 1.
    auto nearest_level = [](int value) {
        auto const level = std::min_element(
            k_cube_levels.begin(), k_cube_levels.end(),
            [value](int a, int b) { return std::abs(a - value) < std::abs(b - value); });
        return static_cast<int>(level - k_cube_levels.begin());
    };
    int const cube = k_cube_start + 36 * nearest_level(colour.red) +
                     6 * nearest_level(colour.green) + nearest_level(colour.blue);
    int const mean = (colour.red + colour.green + colour.blue) / 3;
    // Adding 5 rounds to the nearest grey; the clamp keeps near-white on the ramp. Mean 128 gives
    // step 12, mean 255 gives 25, cut to 23.
    int const grey = k_grey_start + std::clamp((mean - 8 + 5) / 10, 0, k_greys - 1);
    // An equal distance goes to the cube.
    return distance(colour, palette_colour(grey)) < distance(colour, palette_colour(cube)) ? grey
                                                                                           : cube;
}

void append_colour(std::string& out, Rgb colour, ColourDepth depth, Layer layer) {
    bool const background = layer == Layer::background;
    switch (depth) {
        case ColourDepth::none:
            return;
        case ColourDepth::standard16: {
            int const index = nearest_standard_colour(colour);
            // The upper eight colours have their own range, 60 higher: index 9 gives 91, or 101 as
            // background.
            out += std::to_string((background ? 40 : 30) + (index >= 8 ? 60 : 0) + index % 8);
            return;
        }
        case ColourDepth::palette256:
            out += background ? "48;5;" : "38;5;";
            out += std::to_string(nearest_palette_colour(colour));
            return;
        case ColourDepth::truecolour:
            out += background ? "48;2;" : "38;2;";
            out += std::to_string(colour.red) + ';' + std::to_string(colour.green) + ';' +
                   std::to_string(colour.blue);
            return;
    }
}

}  // namespace runes
