// POSIX files for the journal: O_APPEND makes every write land at the end, also when two runs
// append to the same journal at once.
#include "platform/journal_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace runes {

JournalFile::JournalFile(std::filesystem::path const& path)
    : m_fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600)) {
    if (m_fd < 0) throw JournalFileError(std::strerror(errno));
}

JournalFile::~JournalFile() {
    ::close(m_fd);
}

bool JournalFile::append_line(std::string_view line) {
    if (!m_failure.empty()) return false;
    ssize_t written = -1;
    do {
        written = ::write(m_fd, line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0) {
        m_failure = std::strerror(errno);
    } else if (static_cast<std::size_t>(written) != line.size()) {
        m_failure = "the line was written only in part (is the disk full?)";
    }
    return m_failure.empty();
}

namespace {

// Closes the file however the read ends.
struct OpenFile {
    int fd;
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
};

// What of `pending` can go on: its whole lines. What is left is the start of a line; one that is
// too long already is dropped, and so is the rest of it when it comes.
void pass_whole_lines(std::string& pending, bool& dropping, JournalRead& read,
                      std::function<void(std::string_view)> const& take_lines) {
    if (dropping) {
        std::size_t const end = pending.find('\n');
        if (end == std::string::npos) {
            pending.clear();
            return;
        }
        pending.erase(0, end + 1);
        dropping = false;
    }
    std::size_t const last_end = pending.rfind('\n');
    if (last_end != std::string::npos) {
        take_lines(std::string_view(pending).substr(0, last_end + 1));
        pending.erase(0, last_end + 1);
    }
    if (pending.size() > k_longest_journal_line) {
        ++read.overlong_lines;
        pending.clear();
        dropping = true;
    }
}

}  // namespace

JournalRead read_journal_file(std::filesystem::path const& path,
                              std::function<void(std::string_view lines)> const& take_lines) {
    OpenFile const file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) throw JournalFileError(std::strerror(errno));
    JournalRead read;
    std::string pending;
    bool dropping = false;
    char buffer[65536];
    for (;;) {
        ssize_t const got = ::read(file.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw JournalFileError(std::strerror(errno));
        if (got == 0) break;
        pending.append(buffer, static_cast<std::size_t>(got));
        pass_whole_lines(pending, dropping, read, take_lines);
    }
    if (!pending.empty() && !dropping) take_lines(pending);  // a last line without its newline
    return read;
}

}  // namespace runes
