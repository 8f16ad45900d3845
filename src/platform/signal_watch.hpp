// SIGINT and SIGTERM as something to wait on: while a SignalWatch lives they are blocked and
// queue on a file descriptor that a poll() can include. Used by the window platform's key wait.
#pragma once

#include <signal.h>

#include <optional>

namespace runes {

class SignalWatch {
public:
    SignalWatch();   // throws PlatformExit when the descriptor cannot be made
    ~SignalWatch();  // unblocks the signals again
    SignalWatch(SignalWatch const&) = delete;
    SignalWatch& operator=(SignalWatch const&) = delete;

    int fd() const { return m_fd; }
    std::optional<int> take_signal();  // the signal that arrived, if any; never blocks

private:
    sigset_t m_previous_mask;
    int m_fd = -1;
};

}  // namespace runes
