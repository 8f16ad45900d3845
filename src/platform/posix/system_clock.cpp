// One reading of the system clock gives both date and time, so they cannot straddle midnight.
#include "platform/posix/system_clock.hpp"

#include <chrono>
#include <ctime>

namespace runes {

LocalDateTime read_system_clock() {
    auto const now = std::chrono::system_clock::now();
    std::time_t const seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    auto const since_second = now - std::chrono::system_clock::from_time_t(seconds);
    auto const hundredths =
        std::chrono::duration_cast<std::chrono::milliseconds>(since_second) / 10;
    int const h = static_cast<int>(hundredths.count());
    return {{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday},
            {local.tm_hour, local.tm_min, local.tm_sec < 60 ? local.tm_sec : 59,
             h >= 0 && h < 100 ? h : 0}};
}

}  // namespace runes
