// The makers' credit lines of the title page and their address on the exit page.
// The makers are made up; the credit lines keep their blanks so the names line up at column 45.
#pragma once

#include <array>
#include <string_view>

namespace runes {

inline constexpr std::array<std::string_view, 3> k_title_credits = {
    "        Devised and written by Mara Quillfen",
    "                               Tobias Wrenn",
    "                               Juno Halberd",
};

inline constexpr std::array<std::string_view, 3> k_makers_address = {
    "Orvex! Games, c/o Mara Quillfen",
    "42 Pebblestone Lane, Imaginary Hollow",
    "Fableshire FB0 0RV, Nowhereland",
};

}  // namespace runes
