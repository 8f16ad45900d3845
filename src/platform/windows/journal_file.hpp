// A reading journal's file on Windows: opened once with FILE_APPEND_DATA, one WriteFile per line;
// and read back a piece at a time. Made by the Windows system services for shell/journal and
// shell/cast.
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
    // Opens `path` for appending, creating it readable by its owner only if missing; a device
    // name (NUL, CON, COM1) is refused. Throws JournalFileError.
    explicit JournalFile(std::filesystem::path const& path);
    ~JournalFile() override;
    JournalFile(JournalFile const&) = delete;
    JournalFile& operator=(JournalFile const&) = delete;

    // One WriteFile, which the append-only opening puts at the end as one piece, also when two
    // runs append at once. After a failure nothing more is written.
    bool append_line(std::string_view line) override;
    std::string const& failure() const override { return m_failure; }

private:
    void* m_file;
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
    void* m_file;
};

}  // namespace runes
