// What the game's commands need of the operating system: the clock, standard output and the
// journal's file. Each system's entry file hands its own to shell's run; tests hand in a fake.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "display/clock.hpp"

namespace runes {

// An open or a read that failed, with the system's reason ("Permission denied").
class JournalFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A journal open for appending, one whole line per write.
class JournalAppender {
public:
    virtual ~JournalAppender() = default;
    // Appends the line (which ends in '\n'); false once a write has failed.
    virtual bool append_line(std::string_view line) = 0;
    // Empty until a write has failed; then the reason of the first failure.
    virtual std::string const& failure() const = 0;
};

// A journal open for reading, its bytes a piece at a time.
class JournalReader {
public:
    virtual ~JournalReader() = default;
    // Fills the start of `buffer`; 0 at the end of the file. Throws JournalFileError.
    virtual std::size_t read(std::span<char> buffer) = 0;
};

class SystemServices {
public:
    virtual ~SystemServices() = default;
    // The local clock, or a fixed time of day on today's date.
    virtual Clock clock(std::optional<TimeOfDay> fixed) const = 0;
    // The terminal's columns when standard output is a terminal that knows them, else 72.
    virtual std::size_t output_width() const = 0;
    // Writes all of `text` to standard output; empty on success, else the system's reason.
    virtual std::string write_output(std::string_view text) = 0;
    // Creates the journal (only its owner may read it) if missing; throws JournalFileError.
    virtual std::unique_ptr<JournalAppender> append_to_journal(
        std::filesystem::path const& path) = 0;
    // Throws JournalFileError.
    virtual std::unique_ptr<JournalReader> read_journal(std::filesystem::path const& path) = 0;
};

inline constexpr std::size_t k_default_output_width = 72;

}  // namespace runes
