// The narrow interface between the game and whatever shows it (a window, a terminal, a page or a
// script), and the exit statuses of the program. Owned by the game; platforms implement it.
#pragma once

#include <stdexcept>
#include <string>

#include "text/time_of_day.hpp"

namespace runes {

class Screen;

// Every status the program ends with; docs/command-line.md and the manual page list the same table.
enum class ExitStatus : int {
    played = 0,           // the exit page was passed, or the window was closed
    platform_failed = 1,  // the platform could not start or was lost, or an unexpected error
    usage_error = 2,      // a bad option, key script or clock: nothing was drawn
    script_ended = 3,     // the key script ran out while the game waited for a key
    by_signal = 128,      // plus the signal's number, as shells report it
};

constexpr int exit_code(ExitStatus status) {
    return static_cast<int>(status);
}
constexpr int exit_code_for_signal(int signal) {
    return exit_code(ExitStatus::by_signal) + signal;
}

// Thrown by a platform when the game cannot go on (no key can come any more, the display is
// gone, a snapshot cannot be written). It unwinds the game to main, which exits with the status
// once the platform is torn down; an empty message means there is nothing to tell the user.
class PlatformExit : public std::runtime_error {
public:
    PlatformExit(ExitStatus status, std::string const& message)
        : PlatformExit(exit_code(status), message) {}
    static PlatformExit by_signal(int signal) { return {exit_code_for_signal(signal), ""}; }
    int exit_status() const { return m_exit_status; }

private:
    PlatformExit(int exit_status, std::string const& message)
        : std::runtime_error(message), m_exit_status(exit_status) {}
    int m_exit_status;
};

// Thrown by a platform whose keys come from a stream that has ended for good: the exit page takes
// it for its key, since the game is over either way; anywhere else the game ends with status 1.
class InputEnded : public PlatformExit {
public:
    explicit InputEnded(std::string const& message)
        : PlatformExit(ExitStatus::platform_failed, message) {}
};

class Platform {
public:
    virtual ~Platform() = default;      // leaves the platform as it found it
    virtual void enter_graphics() = 0;  // the first set_mode: open the window, take the terminal
    virtual void present(Screen const&) = 0;  // called just before every key wait
    // Blocks; one code per key press, in order. When no key can come any more it throws
    // PlatformExit, which unwinds the game to main.
    virtual unsigned char next_key() = 0;
    virtual TimeOfDay time_of_day() = 0;  // local time with hundredths
};

}  // namespace runes
