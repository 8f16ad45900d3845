// The line graphics over the screen: single pixels, lines with the game's exact pixel rule,
// box outlines, filled boxes and U/D/L/R path strings. Called through the Console by the pages.
#pragma once

#include <optional>
#include <string_view>

#include "display/screen.hpp"

namespace runes {

enum class LineKind { line, box, filled_box };

// Without a colour, each uses the text colour; each sets the drawing colour and current point.
void set_pixel(Screen& screen, Point p, std::optional<int> colour = std::nullopt);
void draw_line(Screen& screen, Point a, Point b, std::optional<int> colour = std::nullopt,
               LineKind kind = LineKind::line);

// A path is moves such as "R45D56L45U56", drawn in the drawing colour from the current point.
// Anything else is a programming error: it asserts, and in release builds draws nothing.
void draw_path(Screen& screen, std::string_view path);

// True when the path is only U/D/L/R moves, each with a decimal count of at least 1.
bool is_valid_path(std::string_view path);

}  // namespace runes
