// The time of day every platform reports: the local clock, or a fixed time given on the command
// line so that scripted runs draw the same runes every time. Built once by shell/main.
#pragma once

#include <optional>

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

// Reads the system's local date and time once; each operating system has its own.
using LocalClockReader = LocalDateTime (*)();

class Clock {
public:
    explicit Clock(LocalClockReader read_local, std::optional<TimeOfDay> fixed = std::nullopt)
        : m_read_local(read_local), m_fixed(fixed) {}
    TimeOfDay now() const { return m_fixed ? *m_fixed : m_read_local().time; }
    // Today's local date with the time of day; a fixed time fixes the time, never the date.
    LocalDateTime date_and_time() const {
        LocalDateTime local = m_read_local();
        if (m_fixed) local.time = *m_fixed;
        return local;
    }

private:
    LocalClockReader m_read_local;
    std::optional<TimeOfDay> m_fixed;
};

}  // namespace runes
