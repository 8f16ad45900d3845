// Output to the terminal that never holds the game hostage: each write waits for room in the
// terminal and for the signal pipe at once, and the last words on the way out are given up
// rather than waited for. Used by terminal.*
#pragma once

#include <chrono>
#include <string_view>

namespace runes {

class TerminalOutput {
public:
    // Writes to the terminal on fd through a second, non-blocking opening of the same device when
    // one can be made (the shell shares fd's own open file, so its flags stay as they are).
    explicit TerminalOutput(int fd);
    ~TerminalOutput();
    TerminalOutput(TerminalOutput const&) = delete;
    TerminalOutput& operator=(TerminalOutput const&) = delete;

    int fd() const { return m_fd; }

    enum class Outcome { written, interrupted, failed };

    // Every byte, unless watch_fd becomes readable first (interrupted: the rest is not written)
    // or the terminal is gone (failed).
    Outcome write(std::string_view bytes, int watch_fd);
    // What can be written within the time given; the rest is dropped.
    void write_within(std::string_view bytes, std::chrono::milliseconds patience);

private:
    int m_fd;
    int m_own_fd = -1;  // the non-blocking opening, when made
};

}  // namespace runes
