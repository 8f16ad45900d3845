// The rune table held against the facts every rune must meet: counts, widths, headings, figures.
#include "runes/catalogue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <span>
#include <string>

#include "runes/rune_chart.hpp"

namespace runes {
namespace {

struct RuneFacts {
    int meaning_lines;
    int widest_line;
    int glyph_strokes;
    int chart_strokes;
};

// clang-format off
// Per rune in number order: meaning lines, widest line, glyph strokes, chart strokes.
constexpr RuneFacts k_facts[rune_count] = {
    { 6, 50, 3, 3},  // 1
    { 5, 50, 3, 3},  // 2
    { 6, 49, 3, 3},  // 3
    { 6, 50, 3, 3},  // 4
    { 5, 50, 4, 4},  // 5
    { 7, 51, 2, 2},  // 6
    { 6, 52, 2, 2},  // 7
    { 4, 51, 3, 3},  // 8
    { 5, 53, 3, 3},  // 9
    { 7, 52, 2, 2},  // 10
    { 7, 49, 1, 1},  // 11
    { 6, 49, 4, 5},  // 12
    { 6, 50, 3, 3},  // 13
    { 4, 50, 5, 5},  // 14
    { 9, 51, 3, 3},  // 15
    { 5, 50, 3, 3},  // 16
    { 8, 50, 3, 3},  // 17
    { 7, 52, 5, 5},  // 18
    { 5, 49, 4, 4},  // 19
    { 6, 52, 4, 4},  // 20
    { 5, 50, 2, 2},  // 21
    { 6, 47, 4, 4},  // 22
    { 7, 50, 4, 4},  // 23
    { 5, 49, 4, 4},  // 24
};
// clang-format on

std::string upper_case(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// Fails once for every stroke end outside the rectangle, naming the rune and the point.
void expect_strokes_within(std::span<Stroke const> strokes, Point top_left, Point bottom_right,
                           int number) {
    for (Stroke const& stroke : strokes) {
        for (Point p : {stroke.first, stroke.second}) {
            bool const inside = p.x >= top_left.x && p.x <= bottom_right.x && p.y >= top_left.y &&
                                p.y <= bottom_right.y;
            EXPECT_TRUE(inside) << "rune " << number << " at (" << p.x << ", " << p.y << ")";
        }
    }
}

TEST(Catalogue, FirstAndLastRecordsAndTheirBlanks) {
    RuneRecord const& first = find_rune(1);
    EXPECT_EQ(first.number, 1);
    EXPECT_EQ(first.chart_name, "Fehu");
    EXPECT_EQ(first.page_label, "FEHU");
    EXPECT_EQ(first.heading, "1.Possessions ");
    EXPECT_EQ(first.heading.size(), 14u);
    RuneRecord const& last = find_rune(24);
    EXPECT_EQ(last.chart_name, "Opila");
    EXPECT_EQ(last.page_label, "OPILA");
    EXPECT_EQ(last.heading, "24.Breakthrough");
    EXPECT_EQ(find_rune(15).heading, "15.Protection");
    EXPECT_EQ(find_rune(16).heading, "16.Wholeness");
    EXPECT_EQ(&find_rune(7), &find_rune(7)) << "records are handed out, never copied";
}

TEST(Catalogue, EveryRecordHasTheNamesAndHeadingShapeOfItsNumber) {
    int blank_after_point = 0;
    int blank_at_end = 0;
    for (int number = 1; number <= rune_count; ++number) {
        SCOPED_TRACE(number);
        RuneRecord const& rune = find_rune(number);
        EXPECT_EQ(rune.number, number);
        EXPECT_GE(rune.chart_name.size(), 3u);
        EXPECT_LE(rune.chart_name.size(), 7u);
        EXPECT_EQ(upper_case(rune.page_label), rune.page_label);
        // Only runes 5 and 14 spell their chart name and page label differently.
        bool const spelled_apart = number == 5 || number == 14;
        EXPECT_EQ(upper_case(rune.chart_name) == rune.page_label, !spelled_apart);
        std::string const prefix = std::to_string(number) + ".";
        EXPECT_EQ(rune.heading.substr(0, prefix.size()), prefix);
        EXPECT_GE(rune.heading.size(), 6u);
        EXPECT_LE(rune.heading.size(), 15u);
        blank_after_point += rune.heading[prefix.size()] == ' ';
        blank_at_end += rune.heading.back() == ' ';
    }
    EXPECT_EQ(blank_after_point, 3);
    EXPECT_EQ(blank_at_end, 12);
    EXPECT_EQ(find_rune(5).page_label, "RAIDO");
    EXPECT_EQ(find_rune(14).page_label, "PERTHRO");
    EXPECT_EQ(find_rune(17).heading, "17. Warrior");
}

TEST(Catalogue, MeaningTextsHaveTheirLineCountsAndWidths) {
    for (int number = 1; number <= rune_count; ++number) {
        SCOPED_TRACE(number);
        RuneRecord const& rune = find_rune(number);
        RuneFacts const& facts = k_facts[number - 1];
        ASSERT_EQ(static_cast<int>(rune.meaning.size()), facts.meaning_lines);
        std::size_t widest = 0;
        for (std::string_view line : rune.meaning) {
            EXPECT_FALSE(line.empty());
            EXPECT_NE(line.front(), ' ') << '"' << line << '"';
            EXPECT_EQ(line.find("  "), std::string_view::npos) << '"' << line << '"';
            widest = std::max(widest, line.size());
        }
        EXPECT_EQ(static_cast<int>(widest), facts.widest_line);
    }
    // The ninth line of rune 15 shares row 13 with the page label, so it ends by column 25.
    EXPECT_LE(find_rune(15).meaning.back().size(), 21u);
}

TEST(Catalogue, FiguresHaveTheirStrokeCounts) {
    int glyph_total = 0;
    int chart_total = 0;
    for (int number = 1; number <= rune_count; ++number) {
        SCOPED_TRACE(number);
        RuneRecord const& rune = find_rune(number);
        EXPECT_EQ(static_cast<int>(rune.glyph_strokes.size()), k_facts[number - 1].glyph_strokes);
        EXPECT_EQ(static_cast<int>(rune.chart_strokes.size()), k_facts[number - 1].chart_strokes);
        glyph_total += static_cast<int>(rune.glyph_strokes.size());
        chart_total += static_cast<int>(rune.chart_strokes.size());
    }
    EXPECT_EQ(glyph_total, 77);
    EXPECT_EQ(chart_total, 78);
    // Rune 18's second stroke starts one pixel above the foot of its upright.
    EXPECT_EQ(find_rune(18).glyph_strokes[0].second, (Point{490, 155}));
    EXPECT_EQ(find_rune(18).glyph_strokes[1].first, (Point{490, 154}));
}

TEST(Catalogue, EveryStrokeLiesInsideItsGlyphBoxOrChartCellOffTheOutline) {
    for (int number = 1; number <= rune_count; ++number) {
        RuneRecord const& rune = find_rune(number);
        // The glyph box is (465, 50)-(555, 162); strokes keep 10 and 5 pixels from its sides.
        expect_strokes_within(rune.glyph_strokes, {475, 55}, {545, 155}, number);
        Point const cell = chart_cell_corner(number);
        expect_strokes_within(rune.chart_strokes, {cell.x + 5, cell.y + 2},
                              {cell.x + 45 - 5, cell.y + 56 - 2}, number);
    }
}

TEST(CatalogueDeathTest, NumbersOutsideOneToTwentyFourStopTheProgram) {
    EXPECT_DEATH(find_rune(0), "");
    EXPECT_DEATH(find_rune(25), "");
}

}  // namespace
}  // namespace runes
