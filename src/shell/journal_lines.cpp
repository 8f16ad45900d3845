// Journal lines are checked against the catalogue, so what the list shows comes from the game's
// own tables, never from the file's bytes.
#include "shell/journal_lines.hpp"

#include <algorithm>
#include <vector>

#include "runes/catalogue.hpp"
#include "shell/reading_text.hpp"
#include "shell/text_wrap.hpp"
#include "text/json.hpp"

namespace runes {
namespace {

// Where the runes of a listed reading begin: after the date and time, the kind and blanks.
constexpr std::size_t k_runes_column = 33;

std::optional<int> rune_number_of(JsonValue const& position) {
    JsonValue const* number = position.member("number");
    JsonValue const* name = position.member("chart_name");
    if (!number || !name) return std::nullopt;
    std::optional<int> const rune_number = number->as_int(1, rune_count);
    std::string const* chart_name = name->as_string();
    if (!rune_number || !chart_name || *chart_name != find_rune(*rune_number).chart_name)
        return std::nullopt;
    return rune_number;
}

// Appends "2025-01-31 12:00:30  three-rune  12 Jera, 10 Naupiz, 5 Raidho", wrapped to the width.
void list_entry(JournalEntry const& entry, std::size_t width, std::string& text) {
    std::string head = entry.time + "  " + std::string(kind_word(entry.reading.kind));
    head[10] = ' ';
    head.resize(std::max(head.size(), k_runes_column), ' ');
    std::vector<std::string> runes;
    for (std::size_t i = 0; i < entry.reading.rune_numbers.size(); ++i) {
        int const number = entry.reading.rune_numbers[i];
        bool const last = i + 1 == entry.reading.rune_numbers.size();
        runes.push_back(std::to_string(number) + " " + std::string(find_rune(number).chart_name) +
                        (last ? "" : ","));
    }
    text += wrap_words(runes, width, head, std::string(head.size(), ' '));
}

// The readings of one line: itself, or, when a write cut short left a torn line that the next
// reading was appended onto, the reading at its end (and the one before, if that was whole).
std::vector<JournalEntry> entries_of(std::string_view line, std::size_t& skipped) {
    if (std::optional<JournalEntry> entry = parse_journal_line(line)) return {std::move(*entry)};
    // Every line the game writes starts so, and the sequence cannot occur inside a JSON string.
    std::size_t const glued = line.rfind(R"({"kind":)");
    std::optional<JournalEntry> last;
    if (glued != 0 && glued != std::string_view::npos)
        last = parse_journal_line(line.substr(glued));
    if (!last) {
        ++skipped;
        return {};
    }
    std::optional<JournalEntry> first = parse_journal_line(line.substr(0, glued));
    if (!first) {
        ++skipped;
        return {std::move(*last)};
    }
    return {std::move(*first), std::move(*last)};
}

}  // namespace

std::string journal_line(Reading const& reading, LocalDateTime when) {
    return reading_as_json(reading, when, JsonDetail::journal);
}

std::optional<JournalEntry> parse_journal_line(std::string_view line) {
    std::optional<JsonValue> const value = parse_json(line);
    if (!value) return std::nullopt;
    JsonValue const* kind = value->member("kind");
    JsonValue const* time = value->member("time");
    JsonValue const* positions = value->member("positions");
    if (!kind || !time || !positions || !kind->as_string() || !time->as_string() ||
        !positions->as_array())
        return std::nullopt;
    std::optional<ReadingKind> const reading_kind = kind_from_word(*kind->as_string());
    if (!reading_kind || !is_date_time_text(*time->as_string()) ||
        positions->as_array()->size() != position_count(*reading_kind))
        return std::nullopt;
    JournalEntry entry{*time->as_string(), {*reading_kind, {}}};
    for (JsonValue const& position : *positions->as_array()) {
        std::optional<int> const number = rune_number_of(position);
        if (!number) return std::nullopt;
        entry.reading.rune_numbers.push_back(*number);
    }
    return entry;
}

JournalListing list_journal(std::string_view journal, std::size_t width) {
    JournalListing listing;
    while (!journal.empty()) {
        std::size_t const end = journal.find('\n');
        std::string_view const line = journal.substr(0, end);
        journal.remove_prefix(end == std::string_view::npos ? journal.size() : end + 1);
        // Two runs that found the same torn line each start a fresh one: a blank line is no loss.
        if (line.empty()) continue;
        for (JournalEntry const& entry : entries_of(line, listing.skipped))
            list_entry(entry, width, listing.text);
    }
    return listing;
}

}  // namespace runes
