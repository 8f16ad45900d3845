// The 24 runes as constant data: names, headings, meaning texts and both figures.
// Read by the rune page and the rune chart; records are handed out by constant reference.
#pragma once

#include <span>
#include <string_view>

#include "display/screen.hpp"

namespace runes {

// One straight segment of a rune figure, in absolute screen pixels.
struct Stroke {
    Point first;
    Point second;
};

struct RuneRecord {
    int number;                                 // 1-24, also its place on the chart
    std::string_view chart_name;                // under its cell on the rune chart
    std::string_view page_label;                // under the glyph box on the rune page
    std::string_view heading;                   // "1.Possessions ", blanks included
    std::span<std::string_view const> meaning;  // 4-9 lines, broken by hand
    std::span<Stroke const> glyph_strokes;      // inside the glyph box (465, 50)-(555, 162)
    std::span<Stroke const> chart_strokes;      // inside the rune's chart cell
};

inline constexpr int rune_count = 24;

// The record of rune 1-24; any other number is a programming error.
RuneRecord const& find_rune(int rune_number);

}  // namespace runes
