// The idle exit's timer at moments given by the test: how long a wait may sleep, when it ends
// the game, the line it ends with, and a key putting it off.
#include "display/idle_exit.hpp"

#include <gtest/gtest.h>

#include <string>

namespace runes {
namespace {

using namespace std::chrono_literals;
using Steady = IdleTimer::Steady;

// The line and status the timer ends the game with at `moment`, or nothing.
std::string ending_at(IdleTimer const& timer, Steady::time_point moment) {
    try {
        timer.check(moment);
        return "";
    } catch (PlatformExit const& exit) {
        return std::to_string(exit.exit_status()) + " " + exit.what();
    }
}

TEST(IdleTimer, WithNoLimitItNeverEndsTheGameNorShortensAWait) {
    Steady::time_point const start{};
    IdleTimer const timer(std::nullopt, start);
    EXPECT_EQ(timer.wait_ms(-1, start + 100h), -1);
    EXPECT_EQ(timer.wait_ms(50, start + 100h), 50);
    EXPECT_EQ(ending_at(timer, start + 24h * 365), "");
}

TEST(IdleTimer, EndsTheGameWhenNoKeyCameForTheLimit) {
    Steady::time_point const start{};
    IdleTimer timer(IdleExit{1}, start);  // 0.01 minutes: 600 ms
    EXPECT_EQ(timer.wait_ms(-1, start), 600);
    EXPECT_EQ(timer.wait_ms(50, start), 50);
    EXPECT_EQ(timer.wait_ms(-1, start + 599ms), 1);
    EXPECT_EQ(ending_at(timer, start + 599ms), "");
    EXPECT_EQ(timer.wait_ms(-1, start + 2s), 0);
    EXPECT_EQ(ending_at(timer, start + 600ms),
              "1 no key for 0.01 minutes: the game ended (--idle-exit 0.01)");

    timer.key_came(start + 500ms);
    EXPECT_EQ(ending_at(timer, start + 1099ms), "");
    EXPECT_EQ(timer.wait_ms(-1, start + 700ms), 400);
    EXPECT_NE(ending_at(timer, start + 1100ms), "");
}

TEST(IdleTimer, SaysTheMinutesAsTheyWereGiven) {
    Steady::time_point const start{};
    EXPECT_EQ(ending_at(IdleTimer(IdleExit{100}, start), start + 1min),
              "1 no key for 1 minute: the game ended (--idle-exit 1)");
    IdleTimer const week(IdleExit{IdleExit::k_most_hundredths}, start);
    EXPECT_EQ(week.wait_ms(-1, start), 10080 * 60 * 1000);
    EXPECT_EQ(ending_at(week, start + 10080min),
              "1 no key for 10080 minutes: the game ended "
              "(--idle-exit 10080)");
}

}  // namespace
}  // namespace runes
