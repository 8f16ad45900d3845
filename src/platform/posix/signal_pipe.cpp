// The self-pipe: the handler writes the signal's number and nothing else.
#include "platform/posix/signal_pipe.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>

#include "display/platform.hpp"

namespace runes {
namespace {

// The one mutable global: a signal handler gets no argument but the signal's number, so the
// pipe it writes to must be reachable from a global. Set while a SignalPipe exists, else -1.
volatile std::sig_atomic_t g_signal_pipe_write_fd = -1;

void on_signal(int signal) {
    int const saved_errno = errno;
    unsigned char const number = static_cast<unsigned char>(signal);
    // A full pipe already holds a wake-up; losing the byte loses nothing.
    [[maybe_unused]] ssize_t const written = write(g_signal_pipe_write_fd, &number, 1);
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

SignalPipe::SignalPipe(std::span<int const> signals, BlockingCalls blocking_calls)
    : m_blocking_calls(blocking_calls) {
    assert(g_signal_pipe_write_fd == -1 && "one SignalPipe at a time");
    int fds[2];
    if (pipe(fds) != 0)
        throw PlatformExit(ExitStatus::platform_failed,
                           std::string("cannot create a pipe: ") + std::strerror(errno));
    m_read_fd = fds[0];
    m_write_fd = fds[1];
    make_non_blocking(m_read_fd);
    make_non_blocking(m_write_fd);
    g_signal_pipe_write_fd = m_write_fd;
    for (int const signal : signals) {
        if (ignored_at_start(signal)) continue;
        m_caught.push_back({signal, set_action(signal, on_signal, m_blocking_calls)});
    }
}

SignalPipe::~SignalPipe() {
    for (Caught const& caught : m_caught)
        sigaction(caught.signal, &caught.previous, nullptr);
    g_signal_pipe_write_fd = -1;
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

}  // namespace runes
