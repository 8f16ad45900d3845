// Linux signalfd: no handler and no global flag, the signal is simply read like a key.
#include "platform/signal_watch.hpp"

#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/platform.hpp"

namespace runes {
namespace {

sigset_t watched_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

SignalWatch::SignalWatch() {
    sigset_t const set = watched_signals();
    pthread_sigmask(SIG_BLOCK, &set, &m_previous_mask);
    m_fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (m_fd < 0) {
        int const error = errno;
        pthread_sigmask(SIG_SETMASK, &m_previous_mask, nullptr);
        throw PlatformExit(1, std::string("cannot watch for signals: ") + std::strerror(error));
    }
}

SignalWatch::~SignalWatch() {
    close(m_fd);
    pthread_sigmask(SIG_SETMASK, &m_previous_mask, nullptr);
}

std::optional<int> SignalWatch::take_signal() {
    signalfd_siginfo info;
    if (read(m_fd, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return std::nullopt;
    return static_cast<int>(info.ssi_signo);
}

}  // namespace runes
