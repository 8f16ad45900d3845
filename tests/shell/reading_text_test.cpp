// A reading in words: the wrapping keeps every word within the width, the meanings read as
// paragraphs, the text and the JSON name what was drawn.
#include "shell/reading_text.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "shell/text_wrap.hpp"
#include "support/scratch_folder.hpp"
#include "text/json.hpp"

namespace runes {
namespace {

// The 99 hundredths are there to be dropped: the texts below must say 09:05:07, neither showing
// them nor rounding up to 08.
constexpr LocalDateTime k_when = {{2025, 1, 31}, {9, 5, 7, 99}};

using runes::testing::lines_of;

// Each line within the width, unless it holds a single word that is wider.
void expect_within(std::string const& text, std::size_t width) {
    for (std::string const& line : lines_of(text))
        if (words_of(line).size() > 1) {
            EXPECT_LE(line.size(), width) << line;
        }
}

// Wraps the meanings of all the runes as one long text and checks three things at each width: no
// word is lost or moved, no line is too long, and no line is broken early.
TEST(TextWrap, KeepsEveryWordInOrderWithinTheWidth) {
    std::string all_meanings;
    // The blank after each paragraph keeps its last word from running into the first word of the
    // next.
    for (int rune = 1; rune <= rune_count; ++rune)
        all_meanings += meaning_paragraph(find_rune(rune)) + " ";
    std::vector<std::string> const words = words_of(all_meanings);
    for (std::size_t const width : {40u, 72u, 200u}) {
        std::string const text = wrap_words(words, width, "  ", "  ");
        std::vector<std::string> const lines = lines_of(text);
        std::string joined;
        // A blank takes the place of each line break, so that splitting the joined text again
        // gives the words without their indentation and can be compared with the input.
        for (std::string const& line : lines)
            joined += line + " ";
        EXPECT_EQ(words_of(joined), words) << width;
        expect_within(text, width);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Exactly two blanks, the indent passed for the first line and for the later ones. The
            // third character is looked at only once the line is known to have the first two.
            EXPECT_TRUE(lines[i].starts_with("  ") && lines[i][2] != ' ') << lines[i];
            // Greedy: the next line's first word would not have fitted on this one.
            if (i + 1 < lines.size()) {
                // The 1 is the blank that would join the word to the line. At width 40, a line of
                // 35 characters before a word of 5 is rightly broken, as 35 + 1 + 5 = 41.
                EXPECT_GT(lines[i].size() + 1 + words_of(lines[i + 1])[0].size(), width);
            }
        }
        EXPECT_EQ(text.back(), '\n');
    }
}

TEST(TextWrap, FillsEachLineBeforeBreaking) {
    std::vector<std::string> const words = words_of("aa bb cc dd ee");
    // The width is inclusive: "aa bb cc" is 8 characters and just fits, while at 7 the third word
    // moves down.
    EXPECT_EQ(wrap_words(words, 8, "", ""), "aa bb cc\ndd ee\n");
    EXPECT_EQ(wrap_words(words, 7, "", ""), "aa bb\ncc dd\nee\n");
    // Head and indent count towards the width: "> aa bb" takes 7 of the 8, and a third word would
    // bring it to 10.
    EXPECT_EQ(wrap_words(words, 8, "> ", "  "), "> aa bb\n  cc dd\n  ee\n");
    // A head that does not end in a blank is parted from the first word by one, while the indent
    // is used as it is. "    bb" is 6 characters, and " cc" would make 9, so each later line holds
    // a single word.
    EXPECT_EQ(wrap_words(words, 8, "head", "    "), "head aa\n    bb\n    cc\n    dd\n    ee\n");
    // A word wider than the line stands alone, on the head's line if that holds only blanks.
    EXPECT_EQ(wrap_words(words_of("a longerthanwide b"), 5, "  ", "  "),
              "  a\n  longerthanwide\n  b\n");
    EXPECT_EQ(wrap_words(words_of("longerthanwide"), 5, "  ", "  "), "  longerthanwide\n");
    // With no words the head is still written, its blank included, and the line is ended.
    EXPECT_EQ(wrap_words({}, 5, "x ", ""), "x \n");
}

TEST(MeaningParagraph, JoinsTheLinesAndTheWordsSplitAtTheirEnds) {
    struct Case {
        int rune;
        char const* joined;
    };
    // Each row is a phrase that must come out unbroken. The hyphen in self-transformation has to
    // stay, so hyphens cannot simply be removed everywhere.
    for (Case const c :
         {Case{4, "cycle of self-transformation. Be alert"},
          Case{11, "you may feel powerless to move"}, Case{23, "a major achievement, the fruit"},
          Case{24, "giving something up."}}) {
        std::string const paragraph = meaning_paragraph(find_rune(c.rune));
        EXPECT_NE(paragraph.find(c.joined), std::string::npos) << paragraph;
    }
    for (int rune = 1; rune <= rune_count; ++rune) {
        std::string const paragraph = meaning_paragraph(find_rune(rune));
        // Two blanks in a row would show that a blank at the end of a line was kept along with the
        // one that joins the lines. A hyphen followed by a blank would be a split word left
        // unjoined.
        EXPECT_EQ(paragraph.find("  "), std::string::npos) << rune;
        EXPECT_EQ(paragraph.find("- "), std::string::npos) << rune;
        EXPECT_NE(paragraph.front(), ' ');
        EXPECT_NE(paragraph.back(), ' ');
        // Every word of the hand-broken lines is still there, but for the joined halves.
        std::size_t line_words = 0;
        for (std::string_view line : find_rune(rune).meaning)
            line_words += words_of(line).size();
        // Counts the lines whose last character other than a blank is a hyphen. Both halves of
        // such a word were counted above, but the paragraph has them as one word: 40 words on the
        // lines with 2 splits must give 38.
        std::size_t split = 0;
        // A line that is empty or all blanks has no last character to look at, so that case is
        // ruled out before the index is used.
        for (std::string_view line : find_rune(rune).meaning)
            if (line.find_last_not_of(' ') != std::string_view::npos &&
                line[line.find_last_not_of(' ')] == '-')
                ++split;
        EXPECT_EQ(words_of(paragraph).size(), line_words - split) << rune;
    }
}

TEST(ReadingText, NamesEveryPositionAndRuneAndKeepsEveryWordAtEachWidth) {
    Reading const reading{ReadingKind::three_rune, {12, 10, 5}};
    for (std::size_t const width : {40u, 72u, 200u}) {
        std::string const text = reading_as_text(reading, k_when, width);
        std::vector<std::string> const lines = lines_of(text);
        // The title, a blank line, and for each of the three runes a heading and at least one line
        // of meaning make 2 + 3 * 2 = 8. It also guards the two indexed lines below.
        ASSERT_GE(lines.size(), 8u);
        EXPECT_EQ(lines[0], "Three-rune reading, 2025-01-31 09:05:07");
        EXPECT_EQ(lines[1], "");
        expect_within(text, width);
        std::string joined;
        for (std::string const& line : lines)
            joined += line + " ";
        // The expected words are gathered in reading order: the title, then each heading followed
        // by its meaning. Line breaks play no part, so the same list serves every width.
        std::vector<std::string> expected = words_of("Three-rune reading, 2025-01-31 09:05:07");
        char const* const heads[] = {"You Now: rune 12 JERA (Jera), 12.Harvest",
                                     "Problem: rune 10 NAUPIZ (Naupiz), 10.Constraint",
                                     "Goal: rune 5 RAIDO (Raidho), 5.Journey"};
        for (int i = 0; i < 3; ++i) {
            // The headings are split as well because they may wrap: the one for Problem is 47
            // characters long and cannot stay on one line at width 40.
            for (std::string const& word : words_of(heads[i]))
                expected.push_back(word);
            for (std::string const& word :
                 words_of(meaning_paragraph(find_rune(reading.rune_numbers[i]))))
                expected.push_back(word);
        }
        EXPECT_EQ(words_of(joined), expected) << width;
    }
}

TEST(ReadingText, TheSixPositionsInTheirOrderAndThePageLabelApartFromTheChartName) {
    Reading const reading{ReadingKind::six_rune, {12, 10, 5, 14, 10, 6}};
    std::string const text = reading_as_text(reading, k_when, 72);
    std::size_t at = 0;
    for (char const* head :
         {"Significator: rune 12", "Crossing: rune 10", "Foundation: rune 5 ",
          "Past: rune 14 PERTHRO (Pethro), 14.Initiation", "Overlooking: rune 10",
          "Future: rune 6 KAUNAZ (Kaunaz), 6.Opening\n"}) {
        // The search goes on from the last match, so the positions must come in this order and not
        // merely be present. The line break put before each head makes it begin a line.
        at = text.find(std::string("\n") + head, at);
        // Stops at the first head that is not found, because the next search would otherwise start
        // from npos.
        ASSERT_NE(at, std::string::npos) << head;
    }
    // The heading of rune 17 has a blank after its number, unlike those above, and the text must
    // keep it.
    EXPECT_NE(reading_as_text({ReadingKind::one_rune, {17}}, k_when, 72)
                  .find("\nGOAL VS PROBLEM: rune 17 TEIWAZ (Teiwaz), 17. Warrior\n"),
              std::string::npos);
}

TEST(ReadingJson, OneLineWithKindTimeAndEveryPosition) {
    Reading const reading{ReadingKind::six_rune, {12, 10, 5, 14, 10, 6}};
    std::string const line = reading_as_json(reading, k_when, JsonDetail::whole);
    // The first line break found is also the last character, so the object is one line and is
    // properly ended.
    ASSERT_EQ(line.find('\n'), line.size() - 1);
    std::optional<JsonValue> const value = parse_json(line);
    ASSERT_TRUE(value);
    EXPECT_EQ(*value->member("kind")->as_string(), "six-rune");
    EXPECT_EQ(*value->member("time")->as_string(), "2025-01-31T09:05:07");
    JsonArray const& positions = *value->member("positions")->as_array();
    // Checked before the loop, which indexes six positions.
    ASSERT_EQ(positions.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        // The expected values come from the rune table itself, so this loop shows that the right
        // record was used for each position, not that the table's text is right.
        RuneRecord const& rune = find_rune(reading.rune_numbers[i]);
        JsonValue const& position = positions[i];
        EXPECT_EQ(*position.member("position")->as_string(), k_six_rune_position_names[i]);
        EXPECT_EQ(position.member("number")->as_int(1, 24), rune.number);
        EXPECT_EQ(*position.member("page_label")->as_string(), rune.page_label);
        EXPECT_EQ(*position.member("chart_name")->as_string(), rune.chart_name);
        EXPECT_EQ(*position.member("heading")->as_string(), plain_heading(rune));
        EXPECT_EQ(*position.member("meaning")->as_string(), meaning_paragraph(rune));
    }
    // Literal texts, which do not depend on the table. Rune 14 is a useful one because its page
    // label and chart name are spelled differently, so swapping the two fields would be noticed.
    EXPECT_EQ(*positions[3].member("page_label")->as_string(), "PERTHRO");
    EXPECT_EQ(*positions[3].member("chart_name")->as_string(), "Pethro");
    EXPECT_EQ(*positions[0].member("heading")->as_string(), "12.Harvest");
}

TEST(DateTimeText, WrittenWithLeadingZerosAndCheckedWhenRead) {
    EXPECT_EQ(date_time_text(k_when), "2025-01-31T09:05:07");
    EXPECT_TRUE(is_date_time_text("2025-01-31T09:05:07"));
    EXPECT_TRUE(is_date_time_text("1999-12-01T23:59:59"));
    // Each text breaks the form in one place: the separator, a month of 13 or 00, day 32, hour 24,
    // minute 60, a second of one digit, a trailing Z, and last a letter O where the year needs a
    // zero.
    for (char const* bad : {"2025-01-31 09:05:07", "2025-13-01T00:00:00", "2025-00-01T00:00:00",
                            "2025-01-32T00:00:00", "2025-01-31T24:00:00", "2025-01-31T09:60:00",
                            "2025-01-31T09:05:7", "2025-01-31T09:05:07Z", "2O25-01-31T09:05:07"})
        EXPECT_FALSE(is_date_time_text(bad)) << bad;
}

}  // namespace
}  // namespace runes
