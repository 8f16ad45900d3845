// A time of day written as text, HH:MM:SS.hh: the fixed clock of --clock, cast and the page.
// Parsed by shell/options, shell/cast and the web platform.
#pragma once

#include <optional>
#include <string_view>

#include "display/platform.hpp"

namespace runes {

// Parses HH:MM:SS.hh (24-hour, hundredths required); nullopt when malformed or out of range.
std::optional<TimeOfDay> parse_time_of_day(std::string_view text);

}  // namespace runes
