// The words of a reading: its title, the positions' lines and the meanings as paragraphs.
#include "shell/reading_text.hpp"

#include <array>

#include "shell/text_wrap.hpp"
#include "text/json.hpp"

namespace runes {
namespace {

struct KindNames {
    ReadingKind kind;
    std::string_view word;
    std::string_view title;
};

constexpr std::array<KindNames, 3> k_kind_names = {{
    {ReadingKind::one_rune, "one-rune", "One-rune reading"},
    {ReadingKind::three_rune, "three-rune", "Three-rune reading"},
    {ReadingKind::six_rune, "six-rune", "Six-rune reading"},
}};

// The first words of the compounds whose hyphen the texts keep at a line's end.
constexpr std::array<std::string_view, 1> k_compound_first_words = {"self"};

KindNames const& names_of(ReadingKind kind) {
    for (KindNames const& names : k_kind_names)
        if (names.kind == kind) return names;
    return k_kind_names[0];
}

void append_digits(std::string& text, int value, int digits) {
    std::string const number = std::to_string(value);
    if (static_cast<int>(number.size()) < digits)
        text.append(static_cast<std::size_t>(digits) - number.size(), '0');
    text += number;
}

std::string_view trimmed(std::string_view text) {
    std::size_t const first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The word that a line's closing hyphen follows, as in "self" for "... cycle of self-".
std::string_view word_before_hyphen(std::string_view line) {
    std::string_view const stem = line.substr(0, line.size() - 1);
    std::size_t const blank = stem.rfind(' ');
    return blank == std::string_view::npos ? stem : stem.substr(blank + 1);
}

bool is_compound(std::string_view first_word) {
    for (std::string_view compound : k_compound_first_words)
        if (first_word == compound) return true;
    return false;
}

bool two_digits_within(std::string_view text, std::size_t at, int lowest, int highest) {
    if (text[at] < '0' || text[at] > '9' || text[at + 1] < '0' || text[at + 1] > '9') return false;
    int const value = (text[at] - '0') * 10 + (text[at + 1] - '0');
    return value >= lowest && value <= highest;
}

}  // namespace

std::string_view kind_word(ReadingKind kind) {
    return names_of(kind).word;
}

std::optional<ReadingKind> kind_from_word(std::string_view word) {
    for (KindNames const& names : k_kind_names)
        if (names.word == word) return names.kind;
    return std::nullopt;
}

std::size_t position_count(ReadingKind kind) {
    return position_names(kind).size();
}

std::string date_time_text(LocalDateTime when) {
    std::string text;
    append_digits(text, when.date.year, 4);
    text += '-';
    append_digits(text, when.date.month, 2);
    text += '-';
    append_digits(text, when.date.day, 2);
    text += 'T';
    append_digits(text, when.time.hours, 2);
    text += ':';
    append_digits(text, when.time.minutes, 2);
    text += ':';
    append_digits(text, when.time.seconds, 2);
    return text;
}

bool is_date_time_text(std::string_view text) {
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':')
        return false;
    return two_digits_within(text, 0, 0, 99) && two_digits_within(text, 2, 0, 99) &&
           two_digits_within(text, 5, 1, 12) && two_digits_within(text, 8, 1, 31) &&
           two_digits_within(text, 11, 0, 23) && two_digits_within(text, 14, 0, 59) &&
           two_digits_within(text, 17, 0, 59);
}

std::string_view plain_heading(RuneRecord const& rune) {
    return trimmed(rune.heading);
}

std::string meaning_paragraph(RuneRecord const& rune) {
    std::string paragraph;
    bool glue = false;  // the last line ended in a word split with a hyphen
    for (std::string_view line : rune.meaning) {
        line = trimmed(line);
        if (!paragraph.empty() && !glue) paragraph += ' ';
        glue = line.ends_with('-') && line.size() > 1 && line[line.size() - 2] != ' ';
        if (glue && !is_compound(word_before_hyphen(line))) line.remove_suffix(1);
        paragraph += line;
    }
    return paragraph;
}

std::string reading_as_text(Reading const& reading, LocalDateTime when, std::size_t width) {
    std::string when_text = date_time_text(when);
    when_text[10] = ' ';
    std::string text = wrap_words(
        words_of(std::string(names_of(reading.kind).title) + ", " + when_text), width, "", "");
    std::span<std::string_view const> const names = position_names(reading.kind);
    for (std::size_t i = 0; i < reading.rune_numbers.size() && i < names.size(); ++i) {
        RuneRecord const& rune = find_rune(reading.rune_numbers[i]);
        std::string const line = std::string(names[i]) + ": rune " + std::to_string(rune.number) +
                                 " " + std::string(rune.page_label) + " (" +
                                 std::string(rune.chart_name) + "), " +
                                 std::string(plain_heading(rune));
        text += "\n";
        text += wrap_words(words_of(line), width, "", "    ");
        text += wrap_words(words_of(meaning_paragraph(rune)), width, "  ", "  ");
    }
    return text;
}

std::string reading_as_json(Reading const& reading, LocalDateTime when, JsonDetail detail) {
    JsonArray positions;
    std::span<std::string_view const> const names = position_names(reading.kind);
    for (std::size_t i = 0; i < reading.rune_numbers.size() && i < names.size(); ++i) {
        RuneRecord const& rune = find_rune(reading.rune_numbers[i]);
        if (detail == JsonDetail::journal) {
            positions.emplace_back(JsonObject{
                {"position", names[i]},
                {"number", rune.number},
                {"chart_name", rune.chart_name},
            });
            continue;
        }
        positions.emplace_back(JsonObject{
            {"position", names[i]},
            {"number", rune.number},
            {"page_label", rune.page_label},
            {"chart_name", rune.chart_name},
            {"heading", plain_heading(rune)},
            {"meaning", meaning_paragraph(rune)},
        });
    }
    JsonObject const object = {
        {"kind", kind_word(reading.kind)},
        {"time", date_time_text(when)},
        {"positions", std::move(positions)},
    };
    return write_json(object) + "\n";
}

}  // namespace runes
