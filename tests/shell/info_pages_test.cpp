#include "shell/info_pages.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/info_texts.hpp"
#include "shell/program.hpp"
#include "support/recording_platform.hpp"
#include "support/screen_text.hpp"

namespace runes {
namespace {

using runes::testing::RecordingPlatform;
using runes::testing::row_is_blank;
using runes::testing::text_at;

using Lines = std::span<std::string_view const>;
using PageFunction = void (*)(Console&);

struct FixedText {
    Cell cell;
    std::string_view text;
    int colour;
};

struct TextBlock {
    int first_row;
    int column;
    Lines lines;
};

struct PageCase {
    char const* name;
    PageFunction first;  // the page before it in its pair, or nullptr
    PageFunction page;
    std::vector<FixedText> fixed;
    std::vector<TextBlock> blocks;
};

std::vector<PageCase> const& page_cases() {
    static std::vector<PageCase> const cases = {
        {"how-to",
         nullptr,
         show_how_to_page,
         {{{2, 20}, "How to play ...RUNE ORVEX!", 14},
          {{23, 2}, "Press spacebar to return to MENU", 14}},
         {{4, 5, k_how_to_text}}},
        {"bibliography 1",
         nullptr,
         show_bibliography_page_1,
         {{{2, 5}, "                           Bibliography                         ", 5},
          {{23, 2}, "Press spacebar to continue", 14}},
         {{4, 5, k_bibliography_preface}, {10, 10, k_bibliography_books_1}}},
        {"bibliography 2",
         show_bibliography_page_1,
         show_bibliography_page_2,
         {{{3, 20}, "Bibliography - continued ", 5}, {{23, 2}, "Press spacebar to continue", 14}},
         {{5, 10, k_bibliography_books_2}}},
        {"history 1",
         nullptr,
         show_history_page_1,
         {{{23, 2}, "Press spacebar to continue", 14}},
         {{2, 5, k_history_text_1}}},
        {"history 2",
         show_history_page_1,
         show_history_page_2,
         {{{13, 20}, "LATHU ALUGOD  >      I  Summon  Good  Magic   ", 5},
          {{23, 2}, "Press spacebar for Menu", 14}},
         {{3, 5, k_history_text_2}, {16, 5, k_history_note}}},
    };
    return cases;
}

// The screen a page leaves at its key wait, shown after the first page of its pair if it has one.
Screen shown_page(PageCase const& c) {
    RecordingPlatform platform("xx");
    Console console(platform);
    if (c.first != nullptr) c.first(console);
    c.page(console);
    return platform.frames().back();
}

TEST(InfoPages, EachPageShowsItsTextsAtTheirCellsInTheirColoursOnAClearedScreen) {
    for (PageCase const& c : page_cases()) {
        SCOPED_TRACE(c.name);
        Screen const screen = shown_page(c);
        EXPECT_EQ(screen.palette()[0], 7);
        std::set<int> used_rows;
        for (FixedText const& fixed : c.fixed) {
            EXPECT_TRUE(text_at(screen, fixed.cell, fixed.text, fixed.colour));
            used_rows.insert(fixed.cell.row);
        }
        for (TextBlock const& block : c.blocks) {
            int row = block.first_row;
            for (std::string_view line : block.lines) {
                EXPECT_TRUE(text_at(screen, {row, block.column}, line, 5));
                used_rows.insert(row++);
            }
        }
        // Nothing of an earlier page may survive: every other row is blank.
        for (int row = 1; row <= k_text_rows; ++row)
            if (!used_rows.contains(row)) {
                EXPECT_TRUE(row_is_blank(screen, row)) << "row " << row;
            }
    }
}

TEST(InfoPages, OnlyTheFirstPageOfEachPairEntersTheMode) {
    struct Case {
        PageFunction page;
        int graphics_entered;
    };
    for (Case c : {Case{show_how_to_page, 1},
                   {show_bibliography_page_1, 1},
                   {show_bibliography_page_2, 0},
                   {show_history_page_1, 1},
                   {show_history_page_2, 0}}) {
        RecordingPlatform platform(" ");
        Console console(platform);
        c.page(console);
        EXPECT_EQ(platform.graphics_entered(), c.graphics_entered);
        EXPECT_EQ(platform.keys_left(), 0u);
    }
}

using Indents = std::map<std::size_t, std::size_t>;

struct BlockLimits {
    char const* name;
    Lines lines;
    int column;
    std::size_t count;
    std::size_t widest;
    std::size_t last;  // 0: any length
    // Leading blanks of each paragraph's first line, by line index; no paragraphs for the books.
    std::optional<Indents> indents;
};

std::size_t leading_blanks(std::string_view line) {
    return std::min(line.find_first_not_of(' '), line.size());
}

TEST(InfoTexts, EveryBlockKeepsItsLineCountWidthsAndParagraphIndents) {
    std::vector<BlockLimits> const blocks = {
        {"how-to", k_how_to_text, 5, 8, 69, 38, Indents{{0, 3}}},
        {"preface", k_bibliography_preface, 5, 5, 66, 21, Indents{}},
        {"books 1", k_bibliography_books_1, 10, 11, 53, 0, std::nullopt},
        {"books 2", k_bibliography_books_2, 10, 8, 59, 0, std::nullopt},
        {"history 1", k_history_text_1, 5, 20, 70, 0, Indents{{0, 2}, {7, 3}, {11, 3}, {15, 2}}},
        {"history 2", k_history_text_2, 5, 8, 69, 0, Indents{{0, 3}, {4, 3}}},
        {"note", k_history_note, 5, 3, 70, 4, Indents{}},
    };
    for (BlockLimits const& b : blocks) {
        SCOPED_TRACE(b.name);
        ASSERT_EQ(b.lines.size(), b.count);
        std::size_t widest = 0;
        for (std::string_view line : b.lines) {
            widest = std::max(widest, line.size());
            EXPECT_LE(b.column + static_cast<int>(line.size()) - 1, 74) << line;
            EXPECT_NE(line.back(), ' ') << line;
            for (char c : line)
                EXPECT_TRUE(c >= ' ' && c <= 'z') << line;
        }
        EXPECT_EQ(widest, b.widest);
        if (b.last != 0) {
            EXPECT_EQ(b.lines.back().size(), b.last);
        }
        if (!b.indents) continue;  // the books have their own layout, checked below
        // Paragraphs show only by the indent of their first line.
        for (std::size_t i = 0; i < b.lines.size(); ++i) {
            auto const start = b.indents->find(i);
            std::size_t const expected = start == b.indents->end() ? 0 : start->second;
            EXPECT_EQ(leading_blanks(b.lines[i]), expected) << "line " << i;
        }
    }
}

// An entry is its author-and-title line and the continuation lines under it.
std::vector<std::vector<std::string_view>> entries(Lines lines) {
    std::vector<std::vector<std::string_view>> result;
    for (std::string_view line : lines) {
        if (leading_blanks(line) == 0)
            result.push_back({line});
        else if (!result.empty())
            result.back().push_back(line);
    }
    return result;
}

TEST(InfoTexts, BibliographyListsNineBooksBySurnameInTheirRowCounts) {
    std::vector<std::size_t> rows;
    std::string initials;
    for (Lines page : {Lines(k_bibliography_books_1), Lines(k_bibliography_books_2)}) {
        for (auto const& entry : entries(page)) {
            rows.push_back(entry.size());
            initials += entry.front().front();
            for (std::size_t i = 1; i < entry.size(); ++i)
                EXPECT_EQ(leading_blanks(entry[i]), 3u) << entry[i];
        }
    }
    EXPECT_EQ(leading_blanks(k_bibliography_books_1.front()), 0u);
    EXPECT_EQ(leading_blanks(k_bibliography_books_2.front()), 0u);
    EXPECT_EQ(rows, (std::vector<std::size_t>{2, 2, 2, 2, 3, 2, 2, 2, 2}));
    EXPECT_TRUE(std::is_sorted(initials.begin(), initials.end())) << initials;
}

TEST(InfoTexts, TheNoteCountsOrderedDrawsOfThreeDifferentRunes) {
    std::string note;
    for (std::string_view line : k_history_note)
        note.append(line).append(" ");
    EXPECT_NE(note.find("12,144"), std::string::npos);
    EXPECT_NE(note.find("24 x 23 x 22"), std::string::npos);
    EXPECT_EQ(24 * 23 * 22, 12144);
}

// Runs the game from the start with these keys after the title's and chart's; the frames shown.
std::vector<Screen> run_game(std::string_view keys) {
    RecordingPlatform platform("  ");
    platform.add_keys(keys);
    Console console(platform);
    Program program(console);
    EXPECT_THROW(program.run(), PlatformExit);
    return platform.frames();
}

bool shows_menu(Screen const& screen) {
    return text_at(screen, {4, 23}, "RUNES - A FUN & INTERESTING GAME", 5);
}

TEST(InfoEntries, OneShowsTheHowToPageAndAnyKeyReturnsToTheMenu) {
    std::vector<Screen> const frames = run_game("1\x1b");
    ASSERT_EQ(frames.size(), 5u);  // title, chart, menu, how-to, menu
    EXPECT_TRUE(text_at(frames[3], {2, 20}, "How to play ...RUNE ORVEX!", 14));
    EXPECT_TRUE(shows_menu(frames[4]));
}

TEST(InfoEntries, FiveAndSixShowBothPagesOfTheirPairBeforeTheMenuReturns) {
    struct Case {
        char key;
        FixedText first;
        FixedText second;
    };
    for (Case c :
         {Case{'5',
               {{2, 5}, "                           Bibliography", 5},
               {{3, 20}, "Bibliography - continued ", 5}},
          Case{'6', {{2, 5}, k_history_text_1.front(), 5}, {{13, 20}, "LATHU ALUGOD  >", 5}}}) {
        SCOPED_TRACE(c.key);
        // Any key turns the pages, not only the space bar.
        std::vector<Screen> const frames = run_game(std::string{c.key, 'q', '\r'});
        ASSERT_EQ(frames.size(), 6u);  // title, chart, menu, two pages, menu
        EXPECT_TRUE(shows_menu(frames[2]));
        EXPECT_TRUE(text_at(frames[3], c.first.cell, c.first.text, c.first.colour));
        EXPECT_TRUE(text_at(frames[4], c.second.cell, c.second.text, c.second.colour));
        EXPECT_TRUE(row_is_blank(frames[4], c.key == '5' ? 20 : 21));  // page 1's last row
        EXPECT_TRUE(shows_menu(frames[5]));
    }
}

}  // namespace
}  // namespace runes
