// The system clock reads the local time of day; a fixed clock gives its time every time.
#include "platform/posix/system_clock.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

namespace runes {
namespace {

// Hundredths since local midnight of a moment of the system clock.
long local_hundredths(std::chrono::system_clock::time_point moment) {
    std::time_t const seconds = std::chrono::system_clock::to_time_t(moment);
    std::tm local{};
    localtime_r(&seconds, &local);
    auto const since_second = moment - std::chrono::system_clock::from_time_t(seconds);
    long const hundredths =
        std::chrono::duration_cast<std::chrono::milliseconds>(since_second).count() / 10;
    return ((local.tm_hour * 60L + local.tm_min) * 60 + local.tm_sec) * 100 + hundredths;
}

TEST(Clock, RealClockReadsTheLocalTimeOfDay) {
    // A zone far from UTC and off the whole hour, so UTC or a lost minute would show.
    char const* const saved = std::getenv("TZ");
    std::string const saved_zone = saved ? saved : "";
    setenv("TZ", "XYZ-5:45", 1);
    tzset();
    long read = 0;
    long earliest = 0;
    long latest = -1;
    // A reading that straddles local midnight proves nothing: read again, a moment later.
    while (latest < earliest) {
        auto const before = std::chrono::system_clock::now();
        TimeOfDay const now = system_clock().now();
        auto const after = std::chrono::system_clock::now();
        read = ((now.hours * 60L + now.minutes) * 60 + now.seconds) * 100 + now.hundredths;
        earliest = local_hundredths(before);
        latest = local_hundredths(after);
    }
    saved ? setenv("TZ", saved_zone.c_str(), 1) : unsetenv("TZ");
    tzset();
    EXPECT_GE(read, earliest);
    EXPECT_LE(read, latest);
}

TEST(Clock, FixedClockReturnsItsTimeEveryTime) {
    Clock const clock = system_clock(TimeOfDay{23, 59, 59, 99});
    EXPECT_EQ(clock.now(), (TimeOfDay{23, 59, 59, 99}));
    EXPECT_EQ(clock.now(), (TimeOfDay{23, 59, 59, 99}));
}

}  // namespace
}  // namespace runes
