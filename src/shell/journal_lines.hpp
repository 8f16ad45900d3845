// The lines of a reading journal: one JSON object per finished reading, and the journal read
// back as a list. Written by shell/journal's recorder and `runes cast`, read by `runes journal`.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "display/clock.hpp"
#include "readings/reading.hpp"

namespace runes {

// {"kind":"three-rune","time":"2025-01-31T12:00:30","positions":[{"position":"You Now",
// "number":12,"chart_name":"Jera"},...]} and '\n': a subset of `runes cast --format json`.
std::string journal_line(Reading const& reading, LocalDateTime when);

struct JournalEntry {
    std::string time;  // as written: "2025-01-31T12:00:30"
    Reading reading;
};

// A line of the journal, or nullopt when it is no reading: not JSON, another kind of object,
// a count of runes that does not fit its kind, or a rune whose number and name disagree.
// Members it does not know are passed over, so `runes cast --format json` lines read too.
std::optional<JournalEntry> parse_journal_line(std::string_view line);

struct JournalListing {
    std::string text;         // one reading a line (wrapped to the width), oldest first
    std::size_t skipped = 0;  // the lines that were no reading, torn lines among them
};

// "2025-01-31 12:00:30  three-rune  12 Jera, 10 Naupiz, 5 Raidho" for every reading, also for
// one appended onto a torn line; blank lines are passed over.
JournalListing list_journal(std::string_view journal, std::size_t width);

}  // namespace runes
