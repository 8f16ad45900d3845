// POSIX files for the journal: O_APPEND makes every write land at the end, also when two runs
// append to the same journal at once.
#include "platform/posix/journal_file.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace runes {

namespace {

// A second descriptor of the same regular file, for reading its last byte; -1 for a pipe or a
// device, or when it cannot be read. Opened apart, as a pipe opened for reading too would never
// tell us that its reader has gone.
int open_for_reading(std::string const& path, int append_fd) {
    struct stat appending {};
    if (::fstat(append_fd, &appending) != 0 || !S_ISREG(appending.st_mode)) return -1;
    int const fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat reading {};
    if (fd >= 0 && ::fstat(fd, &reading) == 0 && reading.st_dev == appending.st_dev &&
        reading.st_ino == appending.st_ino)
        return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

}  // namespace

JournalFile::JournalFile(std::string const& path)
    : m_fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600)) {
    if (m_fd < 0) throw JournalFileError(std::strerror(errno));
    m_read_fd = open_for_reading(path, m_fd);
}

JournalFile::~JournalFile() {
    ::close(m_fd);
    if (m_read_fd >= 0) ::close(m_read_fd);
}

bool JournalFile::ends_mid_line() const {
    struct stat status {};
    if (m_read_fd < 0 || ::fstat(m_read_fd, &status) != 0 || status.st_size == 0) return false;
    char last = '\n';
    return ::pread(m_read_fd, &last, 1, status.st_size - 1) == 1 && last != '\n';
}

bool JournalFile::append_line(std::string_view line) {
    if (!m_failure.empty()) return false;
    // What a write cut short left (a full disk, a file size limit, a run killed mid-write) has
    // no line end: this line starts a fresh one rather than being glued onto it. Another run
    // appending at the same moment can at worst add a blank line, or glue its line onto a torn
    // one, which `runes journal` still reads.
    std::string whole;
    if (ends_mid_line()) {
        whole = "\n";
        whole += line;
        line = whole;
    }
    ssize_t written = -1;
    do {
        written = ::write(m_fd, line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0) {
        m_failure = std::strerror(errno);
    } else if (static_cast<std::size_t>(written) != line.size()) {
        m_failure = std::string("the line was written only in part: ") + why_cut_short();
    }
    return m_failure.empty();
}

// A short write gives no reason of its own; the file size limit is the one the file can show.
char const* JournalFile::why_cut_short() const {
    struct stat status {};
    struct rlimit limit {};
    if (::fstat(m_fd, &status) == 0 && ::getrlimit(RLIMIT_FSIZE, &limit) == 0 &&
        limit.rlim_cur != RLIM_INFINITY && static_cast<rlim_t>(status.st_size) >= limit.rlim_cur)
        return "the file size limit is reached";
    return "the disk is full";
}

JournalFileReader::JournalFileReader(std::string const& path)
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
