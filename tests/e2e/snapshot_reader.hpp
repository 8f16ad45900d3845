// Reads a snapshot PNG back into a Screen, so end-to-end tests can check pages by their texts.
#pragma once

#include <filesystem>
#include <optional>

#include "display/screen.hpp"

namespace runes::testing {

// Maps each pixel's colour back to the attribute the game draws it with (light grey is the
// background, attribute 0); nullopt when the file is not a 640 x 350 picture in those colours.
std::optional<Screen> read_snapshot(std::filesystem::path const& path);

}  // namespace runes::testing
