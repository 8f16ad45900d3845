// The self-pipe: the handler writes the signal's number and nothing else. The fault handler
// cannot wait for the pipe, since the code it interrupted cannot go on: it repairs the terminal
// itself with write, poll and tcsetattr, which are async-signal-safe, and nothing else.
#include "platform/posix/signal_pipe.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>

#include "display/platform.hpp"

namespace runes {
namespace {

constexpr std::array k_faults = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// How long the fault handler waits for the terminal to take the repair, in all.
constexpr int k_repair_patience_ms = 300;
constexpr int k_repair_tries = 3;
// Room for the fault handler when the fault was the stack running out.
constexpr std::size_t k_fault_stack_bytes = 64 * 1024;

// A handler gets no argument but the signal's number, so what the handlers need must be
// reachable from here: the pipe's write end while a SignalPipe exists (else -1), the repair a
// FaultGuard armed (else null), and the actions the faults had before the guard. The only
// mutable state at namespace scope.
struct HandlerState {
    volatile std::sig_atomic_t pipe_write_fd = -1;
    std::atomic<FaultRepair const*> repair{nullptr};
    std::array<struct sigaction, k_faults.size()> fault_actions{};
    bool guarded = false;  // a FaultGuard exists
};
HandlerState g_handlers;

static_assert(std::atomic<FaultRepair const*>::is_always_lock_free);

void on_signal(int signal) {
    int const saved_errno = errno;
    unsigned char const number = static_cast<unsigned char>(signal);
    // A full pipe already holds a wake-up; losing the byte loses nothing.
    [[maybe_unused]] ssize_t const written = write(g_handlers.pipe_write_fd, &number, 1);
    errno = saved_errno;
}

// As many of the bytes as the terminal takes within a moment; a stuck one gets no more.
void write_for_a_moment(int fd, char const* bytes, std::size_t size) {
    for (int tries = 0; size > 0 && tries < k_repair_tries;) {
        pollfd room{fd, POLLOUT, 0};
        if (poll(&room, 1, k_repair_patience_ms / k_repair_tries) <= 0 ||
            !(room.revents & POLLOUT)) {
            ++tries;
            continue;
        }
        ssize_t const written = write(fd, bytes, size);
        if (written > 0) {
            bytes += written;
            size -= static_cast<std::size_t>(written);
        } else if (written == 0 || (errno != EINTR && errno != EAGAIN)) {
            return;
        }
    }
}

std::size_t fault_index(int signal) {
    return static_cast<std::size_t>(std::find(k_faults.begin(), k_faults.end(), signal) -
                                    k_faults.begin());
}

void on_fault(int signal, siginfo_t* info, void*) {
    int const saved_errno = errno;
    if (FaultRepair const* const repair = g_handlers.repair.exchange(nullptr)) {
        write_for_a_moment(repair->output_fd, repair->bytes.data(), repair->bytes.size());
        tcsetattr(repair->modes_fd, TCSANOW, &repair->modes);
    }
    // The fault ends the process as it would have without us: a fault of the code itself comes
    // again when its instruction does; one that was sent is sent again, and waits for the return.
    sigaction(signal, &g_handlers.fault_actions[fault_index(signal)], nullptr);
    if (info->si_code <= 0) raise(signal);
    errno = saved_errno;
}

struct sigaction set_action(int signal, void (*handler)(int), BlockingCalls blocking_calls) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = blocking_calls == BlockingCalls::restart ? SA_RESTART : 0;
    struct sigaction previous {};
    sigaction(signal, &action, &previous);
    return previous;
}

bool ignored_at_start(int signal) {
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    return current.sa_handler == SIG_IGN;
}

void make_non_blocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
}

}  // namespace

std::span<int const> fault_signals() {
    return k_faults;
}

std::vector<int> ending_signals() {
    std::vector<int> signals = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM,  SIGUSR1, SIGUSR2,
                                SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,  SIGXFSZ, SIGIO,
                                SIGPWR,  SIGSYS,    SIGTRAP, SIGSTKFLT};
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        signals.push_back(signal);
    return signals;
}

SignalPipe::SignalPipe(std::span<int const> signals, BlockingCalls blocking_calls)
    : m_blocking_calls(blocking_calls) {
    assert(g_handlers.pipe_write_fd == -1 && "one SignalPipe at a time");
    int fds[2];
    if (pipe(fds) != 0)
        throw PlatformExit(ExitStatus::platform_failed,
                           std::string("cannot create a pipe: ") + std::strerror(errno));
    m_read_fd = fds[0];
    m_write_fd = fds[1];
    make_non_blocking(m_read_fd);
    make_non_blocking(m_write_fd);
    g_handlers.pipe_write_fd = m_write_fd;
    m_previous_pipe_action = set_action(SIGPIPE, SIG_IGN, m_blocking_calls);
    for (int const signal : signals) {
        if (ignored_at_start(signal)) continue;
        m_caught.push_back({signal, set_action(signal, on_signal, m_blocking_calls)});
    }
}

SignalPipe::~SignalPipe() {
    for (Caught const& caught : m_caught)
        sigaction(caught.signal, &caught.previous, nullptr);
    sigaction(SIGPIPE, &m_previous_pipe_action, nullptr);
    g_handlers.pipe_write_fd = -1;
    close(m_read_fd);
    close(m_write_fd);
}

std::vector<int> SignalPipe::take() {
    std::vector<int> signals;
    unsigned char numbers[64];
    for (;;) {
        ssize_t const count = read(m_read_fd, numbers, sizeof numbers);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        signals.insert(signals.end(), numbers, numbers + count);
    }
    return signals;
}

void SignalPipe::use_default_action(int signal) {
    set_action(signal, SIG_DFL, m_blocking_calls);
}

void SignalPipe::catch_again(int signal) {
    bool const ours = std::any_of(m_caught.begin(), m_caught.end(), [signal](Caught const& caught) {
        return caught.signal == signal;
    });
    if (ours) set_action(signal, on_signal, m_blocking_calls);
}

// The handler runs on a stack of its own where none is set (a sanitizer may have set one).
FaultGuard::FaultGuard() {
    assert(!g_handlers.guarded && "one FaultGuard at a time");
    g_handlers.guarded = true;
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        m_stack.reset(new char[k_fault_stack_bytes]);
        stack_t own{};
        own.ss_sp = m_stack.get();
        own.ss_size = k_fault_stack_bytes;
        if (sigaltstack(&own, &m_previous_stack) != 0) m_stack.reset();
    }
    struct sigaction action {};
    action.sa_sigaction = on_fault;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (std::size_t i = 0; i < k_faults.size(); ++i)
        sigaction(k_faults[i], &action, &g_handlers.fault_actions[i]);
}

FaultGuard::~FaultGuard() {
    disarm();
    for (std::size_t i = 0; i < k_faults.size(); ++i)
        sigaction(k_faults[i], &g_handlers.fault_actions[i], nullptr);
    if (m_stack) sigaltstack(&m_previous_stack, nullptr);
    g_handlers.guarded = false;
}

void FaultGuard::arm(FaultRepair const& repair) {
    g_handlers.repair.store(nullptr);
    m_repair = repair;
    g_handlers.repair.store(&m_repair);
}

void FaultGuard::disarm() {
    g_handlers.repair.store(nullptr);
}

}  // namespace runes
