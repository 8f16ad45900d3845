// The reading journal of `--journal FILE`: a recorder that appends every finished reading, and
// `runes journal FILE`, which lists them. Built by shell/run and used by shell/cast.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "display/clock.hpp"
#include "display/system_services.hpp"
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
    JournalRecorder(std::filesystem::path const& path, Clock clock, SystemServices& system);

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
    std::unique_ptr<JournalAppender> m_file;
};

// A journal is read a piece at a time, so one of any size is listed in bounded memory: no line
// of the game's is near this long, and a longer one is dropped whole.
inline constexpr std::size_t k_longest_journal_line = 64 * 1024;

struct JournalRead {
    std::size_t overlong_lines = 0;  // dropped, being longer than k_longest_journal_line
};

// Hands the journal's lines to `take_lines` in runs of whole lines (each but perhaps the file's
// last ending in '\n'), in order; throws JournalFileError.
JournalRead read_journal_lines(JournalReader& journal,
                               std::function<void(std::string_view lines)> const& take_lines);

// `runes journal FILE` without the word "journal"; prints the list and returns the exit code.
int run_journal(std::span<char const* const> arguments, SystemServices& system);

}  // namespace runes
