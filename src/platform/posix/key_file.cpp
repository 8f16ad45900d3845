// A descriptor read with read(2); a regular file seeks back for its second reading.
#include "platform/posix/key_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "text/printable.hpp"

namespace runes {
namespace {

// Owns the descriptor from construction on, so whoever holds this object needs no close of its own
// on any way out.
class DescriptorBytes final : public KeyFileBytes {
public:
    // Takes the descriptor; standard input stays open.
    DescriptorBytes(int fd, bool regular)
        : m_fd(fd), m_start(regular ? ::lseek(fd, 0, SEEK_CUR) : -1) {}
    ~DescriptorBytes() override {
        if (m_fd > STDIN_FILENO) ::close(m_fd);
    }
    DescriptorBytes(DescriptorBytes const&) = delete;
    DescriptorBytes& operator=(DescriptorBytes const&) = delete;

    // Returns 0 at the end of the input; a read interrupted by a signal before any byte came is
    // tried again.
    std::size_t read(std::span<char> buffer) override {
        for (;;) {
            ssize_t const got = ::read(m_fd, buffer.data(), buffer.size());
            if (got >= 0) return static_cast<std::size_t>(got);
            if (errno != EINTR) throw KeyFileError(std::strerror(errno));
        }
    }
    bool can_read_twice() const override { return m_start >= 0; }
    // Needs can_read_twice(): with m_start at -1 the seek fails and this throws.
    void start_again() override {
        if (::lseek(m_fd, m_start, SEEK_SET) != m_start) throw KeyFileError(std::strerror(errno));
    }

private:
    int m_fd;
    // Where reading began, not always 0: standard input redirected from a file may arrive 100
    // bytes in, and start_again() returns to 100. It is -1 when the input cannot seek.
    off_t m_start;
};

}  // namespace

std::unique_ptr<KeyFile> open_key_file(std::string const& name) {
    int const fd =
        is_standard_input(name) ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw KeyScriptError("cannot open key file " + quote(name) + ": " + std::strerror(errno));
    struct stat status {};
    bool const known = ::fstat(fd, &status) == 0;
    // Made before the directory check, so that the throw below closes the descriptor. If fstat
    // failed, the input counts as readable only once.
    auto bytes = std::make_unique<DescriptorBytes>(fd, known && S_ISREG(status.st_mode));
    // Opening a directory read-only succeeds on POSIX, so it is turned down here rather than at
    // the first read.
    if (known && S_ISDIR(status.st_mode))
        throw KeyScriptError("cannot read " + key_file_description(name) + ": " +
                             std::strerror(EISDIR));
    return std::make_unique<KeyFile>(name, std::move(bytes));
}

}  // namespace runes
