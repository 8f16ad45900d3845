// The cast command: its arguments, the draw, the print and the journal line.
#include "shell/cast.hpp"

#include <string>
#include <string_view>

#include "shell/journal.hpp"
#include "shell/options.hpp"
#include "shell/reading_text.hpp"
#include "text/printable.hpp"
#include "text/time_text.hpp"

namespace runes {
namespace {

struct Argument {
    std::string_view name;
    std::optional<std::string_view> inline_value;  // after '=' in "--name=VALUE"
};

Argument split_argument(std::string_view argument) {
    std::size_t const equals = argument.find('=');
    if (!argument.starts_with("--") || equals == std::string_view::npos) return {argument, {}};
    return {argument.substr(0, equals), argument.substr(equals + 1)};
}

void once(bool given_before, std::string_view what) {
    if (given_before) throw UsageError("'runes cast' takes " + std::string(what) + " only once");
}

std::optional<ReadingKind> kind_of_count(std::string_view count) {
    if (count == "1") return ReadingKind::one_rune;
    if (count == "3") return ReadingKind::three_rune;
    if (count == "6") return ReadingKind::six_rune;
    return std::nullopt;
}

CastFormat parse_format(std::string_view text) {
    if (text == "text") return CastFormat::text;
    if (text == "json") return CastFormat::json;
    throw UsageError("--format takes text or json, not " + quote(text));
}

int say(std::string const& message, ExitStatus status) {
    report(message);
    return exit_code(status);
}

}  // namespace

CastOptions parse_cast_options(std::span<char const* const> arguments) {
    CastOptions options;
    bool count_given = false;
    bool format_given = false;
    for (std::size_t next = 0; next < arguments.size();) {
        auto const [name, inline_value] = split_argument(arguments[next++]);
        auto value = [&, name = name, inline_value = inline_value]() -> std::string_view {
            if (inline_value) return *inline_value;
            if (next >= arguments.size()) throw UsageError(quote(name) + " needs a value");
            return arguments[next++];
        };
        if (std::optional<ReadingKind> const kind = kind_of_count(name)) {
            once(count_given, "the number of runes");
            count_given = true;
            options.kind = *kind;
        } else if (name == "--format") {
            once(format_given, name);
            format_given = true;
            options.format = parse_format(value());
        } else if (name == "--clock") {
            once(options.clock.has_value(), name);
            std::string_view const text = value();
            options.clock = parse_time_of_day(text);
            if (!options.clock)
                throw UsageError("--clock takes a time HH:MM:SS.hh such as 12:34:56.78, not " +
                                 quote(text));
        } else if (name == "--journal") {
            once(options.journal.has_value(), name);
            std::string_view const file = value();
            if (file.empty()) throw UsageError("--journal needs a file name");
            options.journal = std::string(file);
        } else {
            throw UsageError("'runes cast' takes 1, 3 or 6 and --format, --clock, --journal, not " +
                             quote(arguments[next - 1]));
        }
    }
    return options;
}

Reading cast_reading(ReadingKind kind, RuneDraw& rune_draw, Clock const& clock) {
    Reading reading{kind, {}};
    for (std::size_t position = 0; position < position_count(kind); ++position)
        reading.rune_numbers.push_back(rune_draw.draw_rune_number(clock.now()));
    return reading;
}

int run_cast(std::span<char const* const> arguments, SystemServices& system) {
    CastOptions options;
    try {
        options = parse_cast_options(arguments);
    } catch (UsageError const& error) {
        return say(error.what(), ExitStatus::usage_error);
    }
    Clock const clock = system.clock(options.clock);
    std::optional<JournalRecorder> journal;
    try {
        if (options.journal) journal.emplace(*options.journal, clock, system);
    } catch (JournalError const& error) {
        return say(error.what(), ExitStatus::platform_failed);
    }
    LocalDateTime const when = clock.date_and_time();
    RuneDraw rune_draw;  // a fresh run: no earlier draws, as at the game's start
    Reading const reading = cast_reading(options.kind, rune_draw, clock);
    std::string const text = options.format == CastFormat::json
                                 ? reading_as_json(reading, when, JsonDetail::whole)
                                 : reading_as_text(reading, when, system.output_width());
    if (std::string const failure = system.write_output(text); !failure.empty())
        return say("cannot write the reading: " + failure, ExitStatus::platform_failed);
    if (journal) {
        journal->record(reading, when);
        if (std::string const failure = journal->failure_message(); !failure.empty())
            return say(failure, ExitStatus::platform_failed);
    }
    return exit_code(ExitStatus::played);
}

}  // namespace runes
