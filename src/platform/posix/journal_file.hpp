// A reading journal's file on POSIX: opened once for appending, one write() per line; and read
// back a piece at a time. Made by the POSIX system services for shell/journal and shell/cast.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "display/system_services.hpp"

namespace runes {

class JournalFile final : public JournalAppender {
public:
    // Opens `path` for appending, creating it with mode 0600 if missing; throws JournalFileError.
    explicit JournalFile(std::filesystem::path const& path);
    ~JournalFile() override;
    JournalFile(JournalFile const&) = delete;
    JournalFile& operator=(JournalFile const&) = delete;

    // One write(), so a kill or a crash leaves either all of the line or, at worst, a torn last
    // line; a line after a torn one starts on a line of its own. After a failure this journal
    // writes nothing more: the disk is full or the file at its limit.
    bool append_line(std::string_view line) override;
    std::string const& failure() const override { return m_failure; }

private:
    bool ends_mid_line() const;
    char const* why_cut_short() const;

    int m_fd;
    int m_read_fd = -1;
    std::string m_failure;
};

class JournalFileReader final : public JournalReader {
public:
    // Throws JournalFileError.
    explicit JournalFileReader(std::filesystem::path const& path);
    ~JournalFileReader() override;
    JournalFileReader(JournalFileReader const&) = delete;
    JournalFileReader& operator=(JournalFileReader const&) = delete;

    std::size_t read(std::span<char> buffer) override;

private:
    int m_fd;
};

}  // namespace runes
