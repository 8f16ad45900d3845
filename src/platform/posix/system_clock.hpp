// The system's local date and time with hundredths, through localtime_r (the browser answers it
// too, under emscripten). The services build the run's one Clock from it.
#pragma once

#include <optional>

#include "display/clock.hpp"

namespace runes {

LocalDateTime read_system_clock();

// The run's clock: the system's, or a fixed time of day on today's date.
inline Clock system_clock(std::optional<TimeOfDay> fixed = std::nullopt) {
    return Clock(read_system_clock, fixed);
}

}  // namespace runes
