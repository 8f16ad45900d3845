// The explaining texts of the three readings' intro pages, one string per text row.
// Printed by the reading that owns each page; line widths are fixed so the boxes below fit.
#pragma once

#include <array>
#include <string_view>

namespace runes {

// Rows 6-12 from column 10, above the goal-and-problem box.
inline constexpr std::array<std::string_view, 7> k_one_rune_intro = {
    "The single rune tile you draw stands for your own life as",
    "it is today: where you are now, the goal you have in mind and",
    "the main problem standing between you and that goal itself.",
    "Think of the one area of life in which you would welcome help.",
    "  Keep it firmly in mind as you press a key for your rune.",
    "This game is for entertainment only, and it claims no",
    "validity or accuracy.",
};

// Rows 3-12 from column 10, above the three large boxes.
inline constexpr std::array<std::string_view, 10> k_three_rune_intro = {
    "The three boxes below stand for the three tiles of the",
    "reading. These tiles are laid out from right to left as",
    "the digits 1, 2 and 3 in their lower right-hand corners",
    "show. Each tile stands for one part of your life today:",
    "tile 1 for where you are now, then tile 2 for the main",
    "problem in reaching your goal, tile 3 for the goal you",
    "have in mind. Before you go on, keep in mind the area of",
    "your life in which you would welcome some help or advice.",
    "This game is meant for entertainment only and makes no",
    "claim to any validity or accuracy in any reading.",
};

// Rows 2-9 from column 5, above the cross of six numbered boxes.
inline constexpr std::array<std::string_view, 8> k_six_rune_intro = {
    "The six rune tiles of a reading are laid out in the shape of a",
    "Celtic cross. By number, the positions are: 1 Significator, 2 the",
    "Crossing card, 3 Below, 4 Past, 5 Overlooking and 6 Ahead, laid out",
    "as the numbered boxes beneath the text show. Before going on,",
    "keep in mind the area of life you want help with.",
    "This game is made for entertainment only and makes no claim",
    "that the readings it offers you are either valid or accurate",
    "in any way.",
};

}  // namespace runes
