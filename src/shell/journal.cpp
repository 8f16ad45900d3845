// The journal's recorder, its reading in pieces, and its listing command.
#include "shell/journal.hpp"

#include <string_view>
#include <vector>

#include "shell/journal_lines.hpp"
#include "shell/options.hpp"
#include "text/printable.hpp"

namespace runes {
namespace {

std::unique_ptr<JournalAppender> open_journal(std::string const& path, SystemServices& system) {
    std::string reason = system.unfit_name(path, NameUse::file);
    if (reason.empty()) {
        try {
            return system.append_to_journal(path);
        } catch (JournalFileError const& error) {
            reason = error.what();
        }
    }
    throw JournalError("cannot open the journal " + quote(path) + ": " + reason);
}

std::string parse_journal_arguments(std::span<char const* const> arguments) {
    if (arguments.empty()) throw UsageError("'runes journal' needs the journal's FILE");
    std::string_view const file = arguments[0];
    if (file.starts_with("--") || file.empty())
        throw UsageError("'runes journal' takes a FILE, not " + quote(file));
    if (arguments.size() > 1)
        throw UsageError("'runes journal' takes one FILE; " + quote(arguments[1]) +
                         " is one too many");
    return std::string(file);
}

int say(std::string const& message, ExitStatus status) {
    report(message);
    return exit_code(status);
}

// What of `pending` can go on: its whole lines. What is left is the start of a line; one that is
// too long already is dropped, and so is the rest of it when it comes.
void pass_whole_lines(std::string& pending, bool& dropping, JournalRead& read,
                      std::function<void(std::string_view)> const& take_lines) {
    if (dropping) {
        std::size_t const end = pending.find('\n');
        if (end == std::string::npos) {
            pending.clear();
            return;
        }
        pending.erase(0, end + 1);
        dropping = false;
    }
    std::size_t const last_end = pending.rfind('\n');
    if (last_end != std::string::npos) {
        take_lines(std::string_view(pending).substr(0, last_end + 1));
        pending.erase(0, last_end + 1);
    }
    if (pending.size() > k_longest_journal_line) {
        ++read.overlong_lines;
        pending.clear();
        dropping = true;
    }
}

}  // namespace

JournalRecorder::JournalRecorder(std::string const& path, Clock clock, SystemServices& system)
    : m_path(path), m_clock(clock), m_file(open_journal(path, system)) {}

void JournalRecorder::record(Reading const& reading, LocalDateTime when) {
    m_file->append_line(journal_line(reading, when));
}

std::string JournalRecorder::failure_message() const {
    if (m_file->failure().empty()) return {};
    return "a reading could not be written to the journal " + quote(m_path) + ": " +
           m_file->failure();
}

JournalRead read_journal_lines(JournalReader& journal,
                               std::function<void(std::string_view lines)> const& take_lines) {
    JournalRead read;
    std::string pending;
    bool dropping = false;
    std::vector<char> buffer(64 * 1024);
    while (std::size_t const got = journal.read(buffer)) {
        pending.append(buffer.data(), got);
        pass_whole_lines(pending, dropping, read, take_lines);
    }
    if (!pending.empty() && !dropping) take_lines(pending);  // a last line without its newline
    return read;
}

int run_journal(std::span<char const* const> arguments, SystemServices& system) {
    std::string path;
    try {
        path = parse_journal_arguments(arguments);
    } catch (UsageError const& error) {
        return say(error.what(), ExitStatus::usage_error);
    }
    // The list goes out as the journal is read, so a journal of any size takes little memory.
    std::size_t const width = system.output_width();
    std::size_t skipped = 0;
    std::string write_failure;
    auto const list_lines = [&](std::string_view lines) {
        JournalListing const listing = list_journal(lines, width);
        skipped += listing.skipped;
        if (write_failure.empty()) write_failure = system.write_output(listing.text);
    };
    try {
        if (std::string const unfit = system.unfit_name(path, NameUse::file); !unfit.empty())
            throw JournalFileError(unfit);
        std::unique_ptr<JournalReader> const journal = system.read_journal(path);
        skipped += read_journal_lines(*journal, list_lines).overlong_lines;
    } catch (JournalFileError const& error) {
        return say("cannot read the journal " + quote(path) + ": " + error.what(),
                   ExitStatus::platform_failed);
    }
    if (!write_failure.empty())
        return say("cannot write the list: " + write_failure, ExitStatus::platform_failed);
    if (skipped > 0)
        say("skipped " + std::to_string(skipped) + (skipped == 1 ? " line" : " lines") + " of " +
                quote(path) + (skipped == 1 ? " that is not a reading" : " that are not readings"),
            ExitStatus::played);
    return exit_code(ExitStatus::played);
}

}  // namespace runes
