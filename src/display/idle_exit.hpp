// How long a player may leave the game without a key before it ends (--idle-exit), and the
// timer that the terminal and window platforms keep with it. Made by shell/options.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "display/platform.hpp"

namespace runes {

// A whole number of hundredths of a minute, so that any limit the user can write is exact.
struct IdleExit {
    static constexpr int k_most_hundredths = 10080 * 100;  // a week
    int hundredths_of_minutes;

    std::chrono::milliseconds limit() const {
        return std::chrono::milliseconds(std::int64_t{hundredths_of_minutes} * 600);
    }
    // As the user would write it: "10", "2.5", "0.05".
    std::string minutes_text() const {
        std::string text = std::to_string(hundredths_of_minutes / 100);
        if (int const rest = hundredths_of_minutes % 100; rest != 0)
            text += (rest % 10 == 0 ? "." + std::to_string(rest / 10)
                                    : (rest < 10 ? ".0" : ".") + std::to_string(rest));
        return text;
    }
    friend bool operator==(IdleExit, IdleExit) = default;
};

// Counts from the last key the player pressed; with no limit it never ends the game.
class IdleTimer {
public:
    using Steady = std::chrono::steady_clock;

    explicit IdleTimer(std::optional<IdleExit> exit, Steady::time_point now = Steady::now())
        : m_exit(exit), m_last_key(now) {}

    void key_came(Steady::time_point now = Steady::now()) { m_last_key = now; }

    // How long a wait may sleep: `timeout_ms` (-1: for ever), cut short where the limit falls.
    int wait_ms(int timeout_ms, Steady::time_point now = Steady::now()) const {
        if (!m_exit) return timeout_ms;
        auto const left =
            std::chrono::ceil<std::chrono::milliseconds>(m_last_key + m_exit->limit() - now);
        int const limit_ms = static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 1 << 30));
        return timeout_ms < 0 ? limit_ms : std::min(timeout_ms, limit_ms);
    }

    // Once the limit has passed: the game ends with status 1 and one line saying why.
    void check(Steady::time_point now = Steady::now()) const {
        if (!m_exit || now < m_last_key + m_exit->limit()) return;
        std::string const minutes = m_exit->minutes_text();
        throw PlatformExit(ExitStatus::platform_failed,
                           "no key for " + minutes + (minutes == "1" ? " minute" : " minutes") +
                               ": the game ended (--idle-exit " + minutes + ")");
    }

private:
    std::optional<IdleExit> m_exit;
    Steady::time_point m_last_key;
};

}  // namespace runes
