// A time of day written as text, HH:MM:SS.hh: the fixed clock of --clock, cast and the page;
// parsed by shell/options, shell/cast and the web platform. And the windows' picture names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text/time_of_day.hpp"

namespace runes {

// Parses HH:MM:SS.hh (24-hour, hundredths required); nullopt when malformed or out of range.
std::optional<TimeOfDay> parse_time_of_day(std::string_view text);

// The name of a picture a window saves at that moment: runes-2026-12-24-183005.png for the first
// attempt, runes-2026-12-24-183005-2.png for the second (when the first name is taken), ...
std::string picture_name_at(LocalDateTime const& when, int attempt);

}  // namespace runes
