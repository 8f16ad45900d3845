// The folder is opened once and every later step is taken relative to it, so a link swapped in
// along its path later changes nothing; a live run holds it with a lock, and a run that ends by a
// signal takes its unfinished picture and its lock with it.
#include "platform/posix/snapshot_folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

#include "display/platform.hpp"
#include "platform/posix/png.hpp"
#include "platform/posix/shared_folder.hpp"
#include "platform/posix/snapshot_signals.hpp"
#include "text/printable.hpp"

namespace runes {
namespace {

namespace fs = std::filesystem;

class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : m_fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~UniqueFd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

[[noreturn]] void fail(std::string const& message) {
    throw PlatformExit(ExitStatus::platform_failed, message);
}

std::string reason() {
    return std::strerror(errno);
}

// Opens the folder `last` in the open folder `parent`, creating it if missing: a link there is
// followed only when may_follow_link allows it.
UniqueFd open_last(int parent, std::string const& last, std::string const& quoted,
                   fs::path const& parent_path) {
    if (::mkdirat(parent, last.c_str(), 0777) != 0 && errno != EEXIST)
        fail("cannot create snapshot folder " + quoted + ": " + reason());
    int const flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    UniqueFd folder(::openat(parent, last.c_str(), flags | O_NOFOLLOW));
    if (folder.valid()) return folder;
    int const refused = errno;
    struct stat link {};
    struct stat shared {};
    if (::fstatat(parent, last.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISLNK(link.st_mode) || ::fstat(parent, &shared) != 0)
        fail("cannot create snapshot folder " + quoted + ": " + std::strerror(refused));
    if (!may_follow_link(shared, link))
        fail("the snapshot folder " + quoted + " is a link that another user put in the shared " +
             "folder " + quote(parent_path.string()) + "; it is not followed");
    folder = UniqueFd(::openat(parent, last.c_str(), flags));
    if (!folder.valid()) fail("cannot create snapshot folder " + quoted + ": " + reason());
    return folder;
}

UniqueFd open_folder(fs::path const& path, std::string const& quoted) {
    std::string text = path.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    fs::path const whole(text);
    std::string const last = whole.filename().string();
    if (last.empty()) {  // the root
        UniqueFd root(::open(text.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!root.valid()) fail("cannot open snapshot folder " + quoted + ": " + reason());
        return root;
    }
    fs::path const parent_path = whole.has_parent_path() ? whole.parent_path() : fs::path(".");
    std::error_code error;
    fs::create_directories(parent_path, error);
    if (error) fail("cannot create snapshot folder " + quoted + ": " + error.message());
#ifdef O_PATH
    int const search_only = O_PATH;  // a parent we may pass through but not list
#else
    int const search_only = O_RDONLY;
#endif
    UniqueFd parent(::open(parent_path.c_str(), search_only | O_DIRECTORY | O_CLOEXEC));
    if (!parent.valid()) fail("cannot create snapshot folder " + quoted + ": " + reason());
    return open_last(parent.get(), last, quoted, parent_path);
}

// Whether `fd` is still the file of that name in the folder: a run that ends removes its lock
// file, and one that opened it just before must take the new one.
bool still_named(int folder, int fd, char const* name) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

std::optional<std::uint64_t> holder_of(int fd) {
    char text[32];
    ssize_t const got = ::pread(fd, text, sizeof text, 0);
    if (got <= 0) return std::nullopt;
    return lock_holder(std::string_view(text, static_cast<std::size_t>(got)));
}

// Held while the run lives. flock() is released by the kernel however a run ends, so a lock
// file left by a killed run holds nothing; on NFS, Linux passes it to the server as a lock of the
// whole file. Where the file system cannot lock at all, the run goes on without.
class FolderLock {
public:
    FolderLock(int folder, std::string const& quoted) : m_folder(folder) {
        for (int attempt = 0; attempt < 8; ++attempt)
            if (try_to_lock(quoted)) return;
        fail("cannot lock snapshot folder " + quoted + ": its lock file keeps changing");
    }
    // Removed while still held, so that a run that opened it meanwhile finds it gone and makes
    // a new one.
    ~FolderLock() {
        if (m_held) ::unlinkat(m_folder, k_snapshot_lock_name, 0);
    }
    FolderLock(FolderLock const&) = delete;
    FolderLock& operator=(FolderLock const&) = delete;

    bool held() const { return m_held; }

private:
    // False when the file was removed by the run that held it just before.
    bool try_to_lock(std::string const& quoted) {
        int const flags = O_CREAT | O_NOFOLLOW | O_CLOEXEC;
        m_fd = UniqueFd(::openat(m_folder, k_snapshot_lock_name, O_RDWR | flags, 0644));
        if (!m_fd.valid() && errno == EACCES)  // another user's lock file: reading is enough
            m_fd = UniqueFd(::openat(m_folder, k_snapshot_lock_name, O_RDONLY | flags, 0644));
        if (!m_fd.valid()) fail("cannot lock snapshot folder " + quoted + ": " + reason());
        if (::flock(m_fd.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) fail(folder_in_use_message(quoted, holder_of(m_fd.get())));
            if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL) return true;
            fail("cannot lock snapshot folder " + quoted + ": " + reason());
        }
        if (!still_named(m_folder, m_fd.get(), k_snapshot_lock_name)) return false;
        m_held = true;
        std::string const text = lock_text(static_cast<std::uint64_t>(::getpid()));
        if (::ftruncate(m_fd.get(), 0) == 0) [[maybe_unused]]
            ssize_t const written = ::pwrite(m_fd.get(), text.data(), text.size(), 0);
        return true;
    }

    int m_folder;
    UniqueFd m_fd;
    bool m_held = false;
};

// Whether the process that wrote a temporary picture has ended. A number that no process here
// can have is not ours to judge, and its file stays.
bool writer_gone(std::uint64_t process) {
    if (process > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())) return false;
    pid_t const pid = static_cast<pid_t>(process);
    if (pid == ::getpid()) return true;  // a process before us that had our number
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// Only files and links with the names a run writes go; a link goes itself, never what it points
// to. An entry that vanishes meanwhile (removed by its owner) is no fault.
void remove_earlier_pictures(int folder, std::string const& quoted, fs::path const& path) {
    int const listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::unique_ptr<DIR, DirCloser> const dir(listing >= 0 ? ::fdopendir(listing) : nullptr);
    if (!dir) {
        if (listing >= 0) ::close(listing);
        fail("cannot read snapshot folder " + quoted + ": " + reason());
    }
    for (errno = 0; dirent const* entry = ::readdir(dir.get()); errno = 0) {
        EarlierEntryRule const rule = earlier_entry(entry->d_name);
        if (rule.what == EarlierEntry::kept) continue;
        struct stat status {};
        if (::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;
            fail("cannot read snapshot folder " + quoted + ": " + reason());
        }
        if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) continue;
        if (rule.what == EarlierEntry::removed_when_writer_gone && !writer_gone(rule.writer))
            continue;
        if (::unlinkat(folder, entry->d_name, 0) != 0 && errno != ENOENT)
            fail("cannot remove the earlier picture " + quote((path / entry->d_name).string()) +
                 ": " + reason());
    }
    if (errno != 0) fail("cannot read snapshot folder " + quoted + ": " + reason());
}

class PosixSnapshotFolder final : public SnapshotFolder {
public:
    explicit PosixSnapshotFolder(fs::path path)
        : m_path(std::move(path)),
          m_folder(open_folder(m_path, quoted())),
          m_lock(m_folder.get(), quoted()) {
        remove_earlier_pictures(m_folder.get(), quoted(), m_path);
        m_signals.emplace(m_folder.get(), m_lock.held());
    }

    std::string write_screen(std::string const& name, Screen const& screen) override {
        std::string const temporary = temporary_name(name, m_process);
        SnapshotSignals::Writing const writing(*m_signals, temporary);
        return write_screen_png({m_folder.get(), name, temporary, &m_memory}, screen);
    }
    std::string write_picture(std::string const& name, std::span<std::uint32_t const> words,
                              Size size) override {
        std::string const temporary = temporary_name(name, m_process);
        SnapshotSignals::Writing const writing(*m_signals, temporary);
        return write_picture_png({m_folder.get(), name, temporary, &m_memory}, words, size);
    }
    std::string rename(std::string const& from, std::string const& to) override {
        if (::renameat(m_folder.get(), from.c_str(), m_folder.get(), to.c_str()) != 0)
            return reason();
        return {};
    }
    std::string quoted() const override { return quote(m_path.string()); }

private:
    fs::path m_path;
    UniqueFd m_folder;
    FolderLock m_lock;
    std::uint64_t m_process = static_cast<std::uint64_t>(::getpid());
    std::optional<SnapshotSignals> m_signals;
    PngMemory m_memory;
};

}  // namespace

std::unique_ptr<SnapshotFolder> open_snapshot_folder(std::filesystem::path const& path) {
    return std::make_unique<PosixSnapshotFolder>(path);
}

}  // namespace runes
