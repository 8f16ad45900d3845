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

// Column 7 and row 13 stay dark so neighbouring cells never touch; only '_' joins its neighbours.
TEST(Font, GlyphsKeepTheGapColumnAndBottomRowBlank) {
    for (int c = k_first_glyph; c <= k_last_glyph; ++c) {
        Glyph const& glyph = glyph_for(static_cast<unsigned char>(c));
        EXPECT_EQ(glyph[13], 0) << "character " << c;
        if (c != '_') {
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

TEST(Font, CharactersOutsideTheSetDrawBlank) {
    for (int c : {0, 9, 31, 127, 200, 255})
        EXPECT_EQ(lit_pixels(glyph_for(static_cast<unsigned char>(c))), 0) << c;
}

}  // namespace
}  // namespace runes
