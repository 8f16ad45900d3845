// Reads the key file in pieces of a fixed size; a regular file is read twice (checked and
// counted, then played), anything else once, live.
#include "platform/posix/key_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "text/printable.hpp"

namespace runes {
namespace {

constexpr std::size_t k_piece_size = 64 * 1024;

bool is_standard_input(std::string const& name) {
    return name == "-";
}

std::string described(std::string const& name) {
    return is_standard_input(name) ? "standard input" : "key file " + quote(name);
}

}  // namespace

KeyFile::KeyFile(std::string name) : m_name(std::move(name)), m_buffer(k_piece_size) {
    m_file.fd =
        is_standard_input(m_name) ? STDIN_FILENO : ::open(m_name.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_file.fd < 0)
        throw KeyScriptError("cannot open key file " + quote(m_name) + ": " + std::strerror(errno));
    struct stat status {};
    if (::fstat(m_file.fd, &status) == 0 && S_ISDIR(status.st_mode))
        throw KeyScriptError("cannot read " + described(m_name) + ": " + std::strerror(EISDIR));
    off_t const start = ::lseek(m_file.fd, 0, SEEK_CUR);
    if (S_ISREG(status.st_mode) && start >= 0) {
        m_key_count = count_keys();
        if (::lseek(m_file.fd, start, SEEK_SET) != start)
            throw KeyScriptError("cannot read " + described(m_name) +
                                 " again: " + std::strerror(errno));
    }
    m_parser.emplace(make_parser());
}

KeyFile::Descriptor::~Descriptor() {
    if (fd > STDIN_FILENO) ::close(fd);
}

std::string_view KeyFile::read_piece() {
    for (;;) {
        ssize_t const got = ::read(m_file.fd, m_buffer.data(), m_buffer.size());
        if (got >= 0) return {m_buffer.data(), static_cast<std::size_t>(got)};
        if (errno != EINTR)
            throw KeyScriptError("cannot read " + described(m_name) + ": " + std::strerror(errno));
    }
}

KeyScriptParser KeyFile::make_parser() {
    return KeyScriptParser([this] { return read_piece(); }, described(m_name), LineEnds::ignored);
}

std::size_t KeyFile::count_keys() {
    KeyScriptParser parser = make_parser();
    std::size_t count = 0;
    while (parser.next_key())
        ++count;
    return count;
}

std::optional<unsigned char> KeyFile::next_key() {
    // A file that grew since it was counted gives no more keys than were counted.
    if (m_key_count && m_keys_given == *m_key_count) return std::nullopt;
    std::optional<unsigned char> const key = m_parser->next_key();
    if (key) ++m_keys_given;
    return key;
}

}  // namespace runes
