// Turns signals into bytes on a pipe, so one poll() waits for keys and signals alike and the
// work a signal asks for happens in ordinary code. Owned by the terminal or the window platform,
// one at a time.
#pragma once

#include <signal.h>

#include <span>
#include <vector>

namespace runes {

// Whether a signal caught during a blocking call (a read, a write, a poll) makes that call come
// back with EINTR, so that the owner can act on it at once, or lets it carry on.
enum class BlockingCalls { restart, interrupted };

class SignalPipe {
public:
    // Catches each of the signals, except those the process was started with ignored (nohup).
    explicit SignalPipe(std::span<int const> signals,
                        BlockingCalls blocking_calls = BlockingCalls::restart);
    ~SignalPipe();  // puts the previous actions back
    SignalPipe(SignalPipe const&) = delete;
    SignalPipe& operator=(SignalPipe const&) = delete;

    int read_fd() const { return m_read_fd; }
    // The signals caught since the last call, in the order they came.
    std::vector<int> take();
    // The signal's default action, so that raising it stops or ends the process as it would.
    void use_default_action(int signal);
    void catch_again(int signal);

private:
    struct Caught {
        int signal;
        struct sigaction previous;
    };
    BlockingCalls m_blocking_calls;
    std::vector<Caught> m_caught;
    int m_read_fd = -1;
    int m_write_fd = -1;
};

}  // namespace runes
