// POSIX files for the journal: O_APPEND makes every write land at the end, also when two runs
// append to the same journal at once.
#include "platform/posix/journal_file.hpp"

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

JournalFileReader::JournalFileReader(std::filesystem::path const& path)
    : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (m_fd < 0) throw JournalFileError(std::strerror(errno));
}

JournalFileReader::~JournalFileReader() {
    ::close(m_fd);
}

std::size_t JournalFileReader::read(std::span<char> buffer) {
    for (;;) {
        ssize_t const got = ::read(m_fd, buffer.data(), buffer.size());
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) throw JournalFileError(std::strerror(errno));
    }
}

}  // namespace runes
