// The journal's recorder and its listing command.
#include "shell/journal.hpp"

#include <string_view>

#include "platform/printable.hpp"
#include "platform/standard_output.hpp"
#include "shell/journal_lines.hpp"
#include "shell/options.hpp"

namespace runes {
namespace {

JournalFile open_journal(std::filesystem::path const& path) {
    try {
        return JournalFile(path);
    } catch (JournalFileError const& error) {
        throw JournalError("cannot open the journal " + quote(path.string()) + ": " + error.what());
    }
}

std::filesystem::path parse_journal_arguments(std::span<char const* const> arguments) {
    if (arguments.empty()) throw UsageError("'runes journal' needs the journal's FILE");
    std::string_view const file = arguments[0];
    if (file.starts_with("--") || file.empty())
        throw UsageError("'runes journal' takes a FILE, not " + quote(file));
    if (arguments.size() > 1)
        throw UsageError("'runes journal' takes one FILE; " + quote(arguments[1]) +
                         " is one too many");
    return std::filesystem::path(file);
}

int say(std::string const& message, ExitStatus status) {
    report(message);
    return exit_code(status);
}

}  // namespace

JournalRecorder::JournalRecorder(std::filesystem::path const& path, Clock clock)
    : m_path(path), m_clock(clock), m_file(open_journal(path)) {}

void JournalRecorder::record(Reading const& reading, LocalDateTime when) {
    m_file.append_line(journal_line(reading, when));
}

std::string JournalRecorder::failure_message() const {
    if (m_file.failure().empty()) return {};
    return "a reading could not be written to the journal " + quote(m_path.string()) + ": " +
           m_file.failure();
}

int run_journal(std::span<char const* const> arguments) {
    std::filesystem::path path;
    try {
        path = parse_journal_arguments(arguments);
    } catch (UsageError const& error) {
        return say(error.what(), ExitStatus::usage_error);
    }
    // The list goes out as the journal is read, so a journal of any size takes little memory.
    std::size_t const width = standard_output_width();
    std::size_t skipped = 0;
    std::string write_failure;
    auto const list_lines = [&](std::string_view lines) {
        JournalListing const listing = list_journal(lines, width);
        skipped += listing.skipped;
        if (write_failure.empty()) write_failure = write_standard_output(listing.text);
    };
    try {
        skipped += read_journal_file(path, list_lines).overlong_lines;
    } catch (JournalFileError const& error) {
        return say("cannot read the journal " + quote(path.string()) + ": " + error.what(),
                   ExitStatus::platform_failed);
    }
    if (!write_failure.empty())
        return say("cannot write the list: " + write_failure, ExitStatus::platform_failed);
    if (skipped > 0)
        say("skipped " + std::to_string(skipped) + (skipped == 1 ? " line" : " lines") + " of " +
                quote(path.string()) +
                (skipped == 1 ? " that is not a reading" : " that are not readings"),
            ExitStatus::played);
    return exit_code(ExitStatus::played);
}

}  // namespace runes
