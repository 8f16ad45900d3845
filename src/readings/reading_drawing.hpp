// Drawing steps shared by the reading pages: yellow box outlines and blocks of intro text.
// Used by the intro pages and frames of all three readings.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "display/console.hpp"

namespace runes {

inline constexpr int k_outline_colour = 14;

// The pixel makes the corner the current point and yellow the drawing colour of the path.
inline void draw_outline(Console& console, Point start_corner, std::string_view path) {
    console.set_pixel(start_corner, k_outline_colour);
    console.draw_path(path);
}

// One line to a text row, from `first` downwards, in the current text colour.
inline void print_text_block(Console& console, Cell first,
                             std::span<std::string_view const> lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        console.locate(first.row + static_cast<int>(i), first.column);
        console.print_text(lines[i]);
    }
}

// What the frame's filled box says to someone who cannot see it: "Position 2 of 3: Problem".
inline void describe_position(Console& console, int position,
                              std::span<std::string_view const> names) {
    console.describe_picture("Position " + std::to_string(position) + " of " +
                             std::to_string(names.size()) + ": " +
                             std::string(names[static_cast<std::size_t>(position - 1)]));
}

}  // namespace runes
