// POSIX files for the journal: O_APPEND makes every write land at the end, also when two runs
// append to the same journal at once, and a lock on the file makes the look at its last byte
// and the write one step among them.
#include "platform/posix/journal_file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/posix/shared_folder.hpp"
#include "text/path_text.hpp"
#include "text/printable.hpp"

namespace runes {

namespace {

// A second descriptor of the same regular file, for reading its last byte; -1 for a pipe or a
// device, or when it cannot be read. Opened apart, as a pipe opened for reading too would never
// tell us that its reader has gone.
int open_for_reading(std::filesystem::path const& path, int append_fd) {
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

[[noreturn]] void fail(std::string const& reason) {
    throw JournalFileError(reason);
}

// The open without following failed: when the journal's last component is a link, it is
// followed unless another user put it in a shared folder, the folder opened once so that the
// link checked is the link opened. Else -1 with errno as the first open left it.
int open_link(std::filesystem::path const& path, int flags) {
    int const refused = errno;
    std::filesystem::path const folder_path =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
#ifdef O_PATH
    int const search_only = O_PATH;  // a folder we may pass through but not list
#else
    int const search_only = O_RDONLY;
#endif
    int const folder = ::open(folder_path.c_str(), search_only | O_DIRECTORY | O_CLOEXEC);
    std::string const last = path.filename().string();
    struct stat link {};
    struct stat shared {};
    if (folder < 0 || ::fstatat(folder, last.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISLNK(link.st_mode) || ::fstat(folder, &shared) != 0) {
        if (folder >= 0) ::close(folder);
        errno = refused;
        return -1;
    }
    if (!may_follow_link(shared, link)) {
        ::close(folder);
        fail("it is a link that another user put in the shared folder " +
             quote(utf8_of_path(folder_path)) + "; it is not followed");
    }
    int const fd = ::openat(folder, last.c_str(), flags, 0600);
    int const saved = errno;
    ::close(folder);
    errno = saved;
    return fd;
}

// Not opened for waiting: a pipe that nobody reads may never be read (ENXIO), and the writes
// after the open wait for room as ever.
int open_for_appending(std::filesystem::path const& path) {
    int const flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK;
    int fd = ::open(path.c_str(), flags | O_NOFOLLOW, 0600);
    if (fd < 0) fd = open_link(path, flags);
    if (fd < 0) fail(errno == ENXIO ? "it is a pipe that no program reads" : std::strerror(errno));
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Held while a line is checked and written; a lock that another program keeps for long is
// waited for a second at most, then the line goes in without it.
class AppendLock {
public:
    explicit AppendLock(int fd) {
        using namespace std::chrono_literals;
        if (fd < 0) return;
        for (auto const give_up = std::chrono::steady_clock::now() + 1s;
             std::chrono::steady_clock::now() < give_up; std::this_thread::sleep_for(1ms)) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                m_fd = fd;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) return;  // a file system without locks
        }
    }
    ~AppendLock() {
        if (m_fd >= 0) ::flock(m_fd, LOCK_UN);
    }
    AppendLock(AppendLock const&) = delete;
    AppendLock& operator=(AppendLock const&) = delete;

private:
    int m_fd = -1;
};

// A pipe whose reader has gone fails the write with EPIPE and raises SIGPIPE, which would end
// a headless run or cast without a word: it is held back for this thread during the write and
// taken away, unless it was already waiting before.
ssize_t write_without_sigpipe(int fd, std::string_view bytes) {
    sigset_t pipe_signal, previous, waiting;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
    sigpending(&waiting);
    bool const already_waiting = sigismember(&waiting, SIGPIPE) == 1;
    ssize_t written = -1;
    do {
        written = ::write(fd, bytes.data(), bytes.size());
    } while (written < 0 && errno == EINTR);
    int const saved = errno;
    if (written < 0 && saved == EPIPE && !already_waiting) {
        timespec const now{0, 0};
        while (sigtimedwait(&pipe_signal, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = saved;
    return written;
}

}  // namespace

JournalFile::JournalFile(std::filesystem::path const& path)
    : m_fd(open_for_appending(path)), m_read_fd(open_for_reading(path, m_fd)) {}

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
    // no line end: this line starts a fresh one rather than being glued onto it. Under the lock
    // no other run is halfway through a line, so a line without its end is a torn one; a
    // program that appends without the lock can at worst glue its line onto a torn one, which
    // `runes journal` still reads.
    AppendLock const lock(m_read_fd >= 0 ? m_fd : -1);
    std::string whole;
    if (ends_mid_line()) {
        whole = "\n";
        whole += line;
        line = whole;
    }
    ssize_t const written = write_without_sigpipe(m_fd, line);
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
