// A reading put into words outside the game: plain text wrapped to a width, and one line of JSON.
// Used by `runes cast` (shell/cast) and by the journal's lines (shell/journal_lines).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "display/clock.hpp"
#include "readings/reading.hpp"
#include "runes/catalogue.hpp"

namespace runes {

// "one-rune", "three-rune", "six-rune": the kind as JSON and the journal write it.
std::string_view kind_word(ReadingKind kind);
std::optional<ReadingKind> kind_from_word(std::string_view word);
std::size_t position_count(ReadingKind kind);

// "2025-01-31T12:00:30": local time, to the second, without a zone.
std::string date_time_text(LocalDateTime when);
// The same text read back; false for anything else (a bad digit, month 13, hour 24).
bool is_date_time_text(std::string_view text);

// The heading without the blanks that pad it on the rune page: "17. Warrior", "1.Possessions".
std::string_view plain_heading(RuneRecord const& rune);

// The hand-broken meaning lines joined into one paragraph with single blanks. A word split with
// a hyphen at a line's end is joined again; the hyphen stays only in compounds such as
// "self-transformation".
std::string meaning_paragraph(RuneRecord const& rune);

// The reading for a person: a title line, then per position its name, the rune's number, page
// label, chart name and heading, and the meaning paragraph, every line at most `width` wide
// (a word longer than a line stands alone).
std::string reading_as_text(Reading const& reading, LocalDateTime when, std::size_t width);

// The reading for scripts: one JSON object on one line, ending in '\n'. The journal keeps of each
// position only its name, the rune's number and its chart name.
enum class JsonDetail { whole, journal };
std::string reading_as_json(Reading const& reading, LocalDateTime when, JsonDetail detail);

}  // namespace runes
