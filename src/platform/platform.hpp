// The narrow interface between the game and whatever shows it: a window, a terminal or a script.
// The Console calls it; shell/main picks the implementation. No OS header belongs here.
#pragma once

#include <stdexcept>
#include <string>

namespace runes {

class Screen;

struct TimeOfDay {
    int hours;
    int minutes;
    int seconds;
    int hundredths;
    friend bool operator==(TimeOfDay, TimeOfDay) = default;
};

// Thrown by a platform when the game cannot go on (no key can come any more, the display is
// gone, a snapshot cannot be written). It unwinds the game to main, which exits with the status
// once the platform is torn down; an empty message means there is nothing to tell the user.
class PlatformExit : public std::runtime_error {
public:
    PlatformExit(int exit_status, std::string const& message)
        : std::runtime_error(message), m_exit_status(exit_status) {}
    int exit_status() const { return m_exit_status; }

private:
    int m_exit_status;
};

class Platform {
public:
    virtual ~Platform() = default;      // leaves the platform as it found it
    virtual void enter_graphics() = 0;  // the first set_mode: open the window, take the terminal
    virtual void present(Screen const&) = 0;  // called just before every key wait
    virtual unsigned char next_key() = 0;     // blocks; one code per key press, in order
    virtual TimeOfDay time_of_day() = 0;      // local time with hundredths
};

}  // namespace runes
