// The yellow box outlines of the reading pages: a pixel at the start corner, then a path.
// Used by the intro pages and frames of all three readings.
#pragma once

#include <string_view>

#include "display/console.hpp"

namespace runes {

inline constexpr int k_outline_colour = 14;

// The pixel makes the corner the current point and yellow the drawing colour of the path.
inline void draw_outline(Console& console, Point start_corner, std::string_view path) {
    console.set_pixel(start_corner, k_outline_colour);
    console.draw_path(path);
}

}  // namespace runes
