// A reading journal's file: opened once for appending, one write() per line; and read back
// line by line. Used by shell/journal and shell/cast, which word the messages.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace runes {

// An open or a read that failed, with the system's reason ("Permission denied").
class JournalFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class JournalFile {
public:
    // Opens `path` for appending, creating it with mode 0600 if missing; throws JournalFileError.
    explicit JournalFile(std::filesystem::path const& path);
    ~JournalFile();
    JournalFile(JournalFile const&) = delete;
    JournalFile& operator=(JournalFile const&) = delete;

    // Appends the line (which ends in '\n') in one write(), so a kill or a crash leaves either
    // all of it or, at worst, a torn last line. After a failure nothing more is written, lest
    // the next line be glued to the torn one; false then, and failure() says why.
    bool append_line(std::string_view line);
    // Empty until a write has failed; then the reason of the first failure.
    std::string const& failure() const { return m_failure; }

private:
    int m_fd;
    std::string m_failure;
};

// A journal is read a piece at a time, so one of any size is listed in bounded memory: no line
// of the game's is near this long, and a longer one is dropped whole.
inline constexpr std::size_t k_longest_journal_line = 64 * 1024;

struct JournalRead {
    std::size_t overlong_lines = 0;  // dropped, being longer than k_longest_journal_line
};

// Hands the file's lines to `take_lines` in runs of whole lines (each but perhaps the file's last
// ending in '\n'), in order; throws JournalFileError.
JournalRead read_journal_file(std::filesystem::path const& path,
                              std::function<void(std::string_view lines)> const& take_lines);

}  // namespace runes
