// The reading journal of `--journal FILE`: a recorder that appends every finished reading, and
// `runes journal FILE`, which lists them. Built by shell/main and used by shell/cast.
#pragma once

#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>

#include "platform/clock.hpp"
#include "platform/journal_file.hpp"
#include "readings/reading.hpp"

namespace runes {

// The one line to show when the journal cannot be opened; the program ends with status 1.
class JournalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class JournalRecorder final : public ReadingObserver {
public:
    // Opens the journal before anything is drawn; throws JournalError.
    JournalRecorder(std::filesystem::path const& path, Clock clock);

    // Appends the reading with the local date and time at which it finished.
    void reading_finished(Reading const& reading) override {
        record(reading, m_clock.date_and_time());
    }
    void record(Reading const& reading, LocalDateTime when);
    // Empty while every line went in; else the one line to show at exit.
    std::string failure_message() const;

private:
    std::filesystem::path m_path;
    Clock m_clock;
    JournalFile m_file;
};

// `runes journal FILE` without the word "journal"; prints the list and returns the exit code.
int run_journal(std::span<char const* const> arguments);

}  // namespace runes
