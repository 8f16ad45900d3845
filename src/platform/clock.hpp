// The time of day every platform reports: the local clock, or a fixed time given on the command
// line so that scripted runs draw the same runes every time.
#pragma once

#include <optional>
#include <string_view>

#include "display/platform.hpp"

namespace runes {

struct CalendarDate {
    int year;
    int month;  // 1-12
    int day;    // 1-31
    friend bool operator==(CalendarDate, CalendarDate) = default;
};

struct LocalDateTime {
    CalendarDate date;
    TimeOfDay time;
};

class Clock {
public:
    explicit Clock(std::optional<TimeOfDay> fixed = std::nullopt) : m_fixed(fixed) {}
    TimeOfDay now() const { return m_fixed ? *m_fixed : date_and_time().time; }
    // Today's local date with the time of day; a fixed time fixes the time, never the date.
    LocalDateTime date_and_time() const;

private:
    std::optional<TimeOfDay> m_fixed;
};

// Parses HH:MM:SS.hh (24-hour, hundredths required); nullopt when malformed or out of range.
std::optional<TimeOfDay> parse_time_of_day(std::string_view text);

}  // namespace runes
