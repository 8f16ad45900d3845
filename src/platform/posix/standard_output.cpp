// The width from TIOCGWINSZ, and a write loop that survives signals and short writes.
#include "platform/posix/standard_output.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace runes {

std::size_t standard_output_width() {
    winsize size{};
    if (::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
        size.ws_col > 0)
        return size.ws_col;
    return k_default_output_width;
}

std::string write_standard_output(std::string_view text) {
    while (!text.empty()) {
        ssize_t const written = ::write(STDOUT_FILENO, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return written < 0 ? std::strerror(errno) : "nothing could be written";
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

}  // namespace runes
