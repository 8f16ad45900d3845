#include "display/font_8x14.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

namespace runes {
namespace {

int lit_pixels(Glyph const& glyph) {
    int lit = 0;
    for (std::uint8_t row : glyph)
        lit += __builtin_popcount(row);
    return lit;
}

TEST(Font, EveryPrintableCharacterButSpaceHasItsOwnVisibleGlyph) {
    std::set<Glyph> seen;
    for (int c = k_first_glyph + 1; c <= k_last_glyph; ++c) {
        Glyph const& glyph = glyph_for(static_cast<unsigned char>(c));
        EXPECT_GT(lit_pixels(glyph), 0) << "character " << c;
        EXPECT_TRUE(seen.insert(glyph).second) << "character " << c << " repeats another glyph";
    }
    EXPECT_EQ(lit_pixels(glyph_for(' ')), 0);
}

struct LitRows {
    int top;
    int bottom;
};

LitRows lit_rows(Glyph const& glyph) {
    LitRows rows{-1, -1};
    for (int row = 0; row < static_cast<int>(glyph.size()); ++row) {
        if (glyph[row] == 0) continue;
        if (rows.top < 0) rows.top = row;
        rows.bottom = row;
    }
    return rows;
}

// Column 7 and row 13 stay dark so neighbouring cells never touch; only '_' and the middle bar
// of '*' reach the right edge.
TEST(Font, GlyphsKeepTheGapColumnAndBottomRowBlank) {
    for (int c = k_first_glyph; c <= k_last_glyph; ++c) {
        Glyph const& glyph = glyph_for(static_cast<unsigned char>(c));
        EXPECT_EQ(glyph[13], 0) << "character " << c;
        if (c != '_' && c != '*') {
            for (std::uint8_t row : glyph)
                EXPECT_EQ(row & 1, 0) << "character " << c;
        }
    }
}

TEST(Font, LettersAndDigitsShareTopAndBaseline) {
    struct Group {
        std::string_view characters;
        int top;
        int bottom;
    };
    Group const groups[] = {
        {"ABCDEFGHIJKLMNOPRSTUVWXYZ0123456789", 2, 10},
        {"Q", 2, 11},
        {"bdfhiklt", 2, 10},
        {"acemnorsuvwxz", 5, 10},
        {"gpqy", 5, 12},
        {"j", 2, 12},
    };
    for (Group const& group : groups)
        for (char c : group.characters) {
            LitRows const rows = lit_rows(glyph_for(static_cast<unsigned char>(c)));
            EXPECT_EQ(rows.top, group.top) << c;
            EXPECT_EQ(rows.bottom, group.bottom) << c;
        }
}

// The rows that tell the classic shapes from their near misses.
TEST(Font, DistinctiveRowsKeepTheClassicShapes) {
    struct Rows {
        char character;
        int first_row;
        std::string_view pictures;  // consecutive rows from first_row, blank-separated
    };
    Rows const cases[] = {
        {'0', 3, "##...##. ##..###. ##.####. ####.##. ###..##."},  // slash from upper right down
        {'v', 8, ".##..##. ..####.. ...##..."},                    // inner stems, two-pixel point
        {'Z', 3, "##...##. #...##.."},  // diagonal leaves the bar at once
        {'/', 2, "......#."},
        {'/', 9, "#......."},
        {'\\', 2, "#......."},
        {'\\', 5, ".###...."},           // three pixels thick at its middle
        {'\\', 9, ".....##. ......#."},  // down to the baseline, a row below '/'
        {'*', 6, "########"},
        {'$', 0, "...##... ...##... .#####.."},
        {'$', 10, ".#####.. ...##... ...##..."},
        {'M', 4, "#######. #######. ##.#.##."},
        {'W', 8, "#######. .#####.. .##.##.."},
        {'S', 7, "....##.. ##...##. ##...##."},
        {'|', 5, "...##... ........ ...##..."},  // one-row break, four rows either side
        {';', 8, "...##... ...##... ..##...."},  // the colon's dot with a one-row tail
        {'b', 10, ".#####.."},
        {'j', 10, ".##..##. .##..##."},
        {'m', 10, "##...##."},
        {'r', 7, ".##..##."},
    };
    for (Rows const& c : cases) {
        Glyph const& glyph = glyph_for(static_cast<unsigned char>(c.character));
        int row = c.first_row;
        for (std::size_t at = 0; at < c.pictures.size(); at += 9, ++row) {
            std::string_view const picture = c.pictures.substr(at, 8);
            ASSERT_EQ(picture.size(), 8u) << c.character;
            std::uint8_t bits = 0;
            for (char pixel : picture)
                bits = static_cast<std::uint8_t>((bits << 1) | (pixel == '#'));
            EXPECT_EQ(glyph[static_cast<std::size_t>(row)], bits) << c.character << " row " << row;
        }
    }
}

// Marks hang from the top and sit on the line at the classic heights: '/' spans rows 2-9 and '\\'
// reaches the baseline; '|' stands as tall as the capitals; ';' ends a row above ','.
TEST(Font, MarksAndSlashesStartAndEndOnTheirRows) {
    struct Span {
        char character;
        int top;
        int bottom;
    };
    Span const spans[] = {
        {'`', 0, 2},  {'^', 0, 3}, {'"', 1, 4},   {'\'', 1, 4}, {',', 8, 11}, {':', 3, 9},
        {';', 3, 10}, {'/', 2, 9}, {'\\', 2, 10}, {'$', 0, 12}, {'|', 2, 10},
    };
    for (Span const& span : spans) {
        LitRows const rows = lit_rows(glyph_for(static_cast<unsigned char>(span.character)));
        EXPECT_EQ(rows.top, span.top) << span.character;
        EXPECT_EQ(rows.bottom, span.bottom) << span.character;
    }
}

TEST(Font, CharactersOutsideTheSetDrawBlank) {
    for (int c : {0, 9, 31, 127, 200, 255})
        EXPECT_EQ(lit_pixels(glyph_for(static_cast<unsigned char>(c))), 0) << c;
}

}  // namespace
}  // namespace runes
