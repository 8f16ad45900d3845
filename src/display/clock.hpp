// The time of day every platform reports: the local clock, or a fixed time given on the command
// line so that scripted runs draw the same runes every time. Built once a run by the system's services.
#pragma once

#include <optional>

#include "text/time_of_day.hpp"

namespace runes {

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
