// Turns signals into bytes on a pipe, so one poll() waits for keys and signals alike and the
// work a signal asks for happens in ordinary code; and a guard that puts a terminal back before
// a fault ends the process. Owned by the terminal or the window platform, one at a time.
#pragma once

#include <signal.h>
#include <termios.h>

#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace runes {

// Whether a signal caught during a blocking call (a read, a write, a poll) makes that call come
// back with EINTR, so that the owner can act on it at once, or lets it carry on.
enum class BlockingCalls { restart, interrupted };

// Every signal whose default action ends the process and that can wait for ordinary code to
// end it: HUP, INT, QUIT, TERM, USR1, USR2, ALRM, VTALRM, PROF, XCPU, XFSZ, IO, PWR, SYS, TRAP,
// STKFLT and the real-time ones. Not SIGPIPE, which a SignalPipe ignores, nor the faults, which
// a FaultGuard catches.
std::vector<int> ending_signals();

// The faults a FaultGuard catches: SEGV, BUS, FPE, ILL, ABRT.
std::span<int const> fault_signals();

class SignalPipe {
public:
    // Catches each of the signals, except those the process was started with ignored (nohup).
    // While it exists SIGPIPE is ignored: a write to a pipe with no reader fails with EPIPE.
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
    struct sigaction m_previous_pipe_action {};
    int m_read_fd = -1;
    int m_write_fd = -1;
};

// What to put back when a fault (SEGV, BUS, FPE, ILL, ABRT) strikes: `bytes` written to
// output_fd, as far as it takes them within a moment, and `modes` set on modes_fd.
struct FaultRepair {
    int output_fd;
    std::string_view bytes;  // static storage: the handler reads it after the owner is gone
    int modes_fd;
    termios modes;
};

// Catches the faults while it exists; when one strikes while a repair is armed, the handler
// makes the repair with async-signal-safe calls only, then lets the fault end the process as it
// would have without the guard (through the action it found, a sanitizer's report included).
class FaultGuard {
public:
    FaultGuard();
    ~FaultGuard();
    FaultGuard(FaultGuard const&) = delete;
    FaultGuard& operator=(FaultGuard const&) = delete;

    // Copies the repair; a fault from now on makes it.
    void arm(FaultRepair const& repair);
    void disarm();

private:
    FaultRepair m_repair{};
    std::unique_ptr<char[]> m_stack;  // the handler's own, when there was none
    stack_t m_previous_stack{};
};

}  // namespace runes
