// A blocking terminal (the fallback when the device cannot be opened again) still lets the
// ending signals through: they interrupt a write, since they are caught without SA_RESTART.
#include "platform/terminal/terminal_output.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace runes {
namespace {

// Sends bytes to a terminal in pieces: poll waits for room, a write takes what fits, and the loop
// goes on with the rest. The constructor tries to open the same device a second time, and both
// writing methods use whichever descriptor it settled on. One method waits without limit but gives
// way to a second descriptor; the other gives way to a deadline.
int open_non_blocking_copy(int fd) {
    char const* const name = ttyname(fd);
    if (!name) return -1;
    int const copy = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (copy < 0) return -1;
    struct stat original {
    }, opened{};
    // Equal device numbers show that the name still leads to the device behind fd.
    if (fstat(fd, &original) != 0 || fstat(copy, &opened) != 0 ||
        original.st_rdev != opened.st_rdev) {
        close(copy);
        return -1;
    }
    return copy;
}

using Clock = std::chrono::steady_clock;

}  // namespace

TerminalOutput::TerminalOutput(int fd) : m_fd(fd), m_own_fd(open_non_blocking_copy(fd)) {
    // Without a second opening m_fd stays the caller's descriptor, which the destructor leaves
    // open.
    if (m_own_fd >= 0) m_fd = m_own_fd;
}

TerminalOutput::~TerminalOutput() {
    if (m_own_fd >= 0) close(m_own_fd);
}

TerminalOutput::Outcome TerminalOutput::write(std::string_view bytes, int watch_fd) {
    while (!bytes.empty()) {
        std::array<pollfd, 2> fds = {{{m_fd, POLLOUT, 0}, {watch_fd, POLLIN, 0}}};
        // A negative watch_fd is ignored by poll, so then only the terminal is waited for.
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return Outcome::failed;
        }
        // Tested before the room for output, so a readable watch_fd wins even when the terminal
        // could take more. Its bytes are left unread for the caller.
        if (fds[1].revents & POLLIN) return Outcome::interrupted;
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return Outcome::failed;
        if (!(fds[0].revents & POLLOUT)) continue;
        ssize_t const written = ::write(m_fd, bytes.data(), bytes.size());
        if (written < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (written <= 0) return Outcome::failed;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return Outcome::written;
}

void TerminalOutput::write_within(std::string_view bytes, std::chrono::milliseconds patience) {
    // Fixed once, so partial writes and interrupted waits do not extend the time.
    auto const deadline = Clock::now() + patience;
    while (!bytes.empty()) {
        auto const left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // The cast drops fractions, so under 1 ms counts as none. Returning here also keeps a
        // negative timeout from poll, which would wait without end.
        if (left.count() <= 0) return;
        pollfd fd{m_fd, POLLOUT, 0};
        int const ready = poll(&fd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || !(fd.revents & POLLOUT)) return;
        ssize_t const written = ::write(m_fd, bytes.data(), bytes.size());
        if (written < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (written <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace runes
