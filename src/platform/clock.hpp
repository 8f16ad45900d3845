// The time of day every platform reports: the local clock, or a fixed time given on the command
// line so that scripted runs draw the same runes every time.
#pragma once

#include <optional>
#include <string_view>

#include "display/platform.hpp"

namespace runes {

class Clock {
public:
    explicit Clock(std::optional<TimeOfDay> fixed = std::nullopt) : m_fixed(fixed) {}
    TimeOfDay now() const;

private:
    std::optional<TimeOfDay> m_fixed;
};

// Parses HH:MM:SS.hh (24-hour, hundredths required); nullopt when malformed or out of range.
std::optional<TimeOfDay> parse_time_of_day(std::string_view text);

}  // namespace runes
