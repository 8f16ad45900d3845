// Standard output for the commands that print instead of playing (`runes cast`, `runes journal`):
// its width, and whole writes that report failure. Used by shell/cast and shell/journal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace runes {

inline constexpr std::size_t k_default_output_width = 72;

// The terminal's columns when standard output is a terminal that knows them, else 72.
std::size_t standard_output_width();

// Writes all of `text`; empty on success, else the system's reason.
std::string write_standard_output(std::string_view text);

}  // namespace runes
