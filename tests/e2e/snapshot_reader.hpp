// Reads a snapshot PNG back into a Screen, so end-to-end tests can check pages by their texts.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "display/screen.hpp"

namespace runes::testing {

// A PNG's pixels decoded to RGB bytes, row by row; empty (0 x 0) when it cannot be read.
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    std::array<std::uint8_t, 3> at(int x, int y) const {
        std::size_t const i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

RgbPicture read_rgb(std::filesystem::path const& path);

// Maps each pixel's colour back to the attribute the game draws it with (light grey is the
// background, attribute 0); nullopt when the file is not a 640 x 350 picture in those colours.
std::optional<Screen> read_snapshot(std::filesystem::path const& path);

}  // namespace runes::testing
