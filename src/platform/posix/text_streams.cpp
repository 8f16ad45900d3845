// Nothing here changes the terminal's modes: where standard input is one, its own line editing
// and echo serve the player, and Ctrl+C, Ctrl+Z and Ctrl+D do what they do in any line program.
#include "platform/posix/text_streams.hpp"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "display/platform.hpp"

namespace runes {

PosixTextStreams::PosixTextStreams() : m_signals(ending_signals(), BlockingCalls::interrupted) {}

TextStreams::Outcome PosixTextStreams::read(std::string& bytes, int timeout_ms) {
    std::array<pollfd, 2> fds = {{{STDIN_FILENO, POLLIN, 0}, {m_signals.read_fd(), POLLIN, 0}}};
    int const ready = poll(fds.data(), fds.size(), timeout_ms);
    if (ready < 0 && errno != EINTR)
        throw PlatformExit(ExitStatus::platform_failed,
                           std::string("cannot wait for keys: ") + std::strerror(errno));
    end_if_signalled();
    if (ready <= 0 || !(fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)))
        return Outcome::nothing_yet;
    std::array<char, 4096> buffer{};
    ssize_t const count = ::read(STDIN_FILENO, buffer.data(), buffer.size());
    int const error = errno;
    end_if_signalled();
    if (count > 0) {
        bytes.append(buffer.data(), static_cast<std::size_t>(count));
        return Outcome::bytes;
    }
    if (count < 0 && (error == EINTR || error == EAGAIN)) return Outcome::nothing_yet;
    return Outcome::ended;  // the end of input, or an input that is gone
}

void PosixTextStreams::write(std::string_view text) {
    while (!text.empty()) {
        ssize_t const written = ::write(STDOUT_FILENO, text.data(), text.size());
        int const error = errno;  // before the signal pipe's read sets its own
        end_if_signalled();
        if (written < 0 && (error == EINTR || error == EAGAIN)) continue;
        if (written <= 0)
            throw PlatformExit(ExitStatus::platform_failed,
                               std::string("cannot write to standard output: ") +
                                   (written < 0 ? std::strerror(error) : "it takes nothing") +
                                   "; the game ends");
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Every signal caught is one that ends the game.
void PosixTextStreams::end_if_signalled() {
    for (int const signal : m_signals.take()) {
        m_signals.use_default_action(signal);
        std::raise(signal);
        std::_Exit(exit_code_for_signal(signal));
    }
}

bool standard_input_is_terminal() {
    return isatty(STDIN_FILENO) == 1;
}

bool standard_output_is_terminal() {
    return isatty(STDOUT_FILENO) == 1;
}

}  // namespace runes
