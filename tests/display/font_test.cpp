#include "display/font_8x14.hpp"

#include <gtest/gtest.h>

#include <set>

namespace runes {
namespace {

int lit_pixels(Glyph const& glyph) {
    int lit = 0;
    for (std::uint8_t row : glyph) lit += __builtin_popcount(row);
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

TEST(Font, CharactersOutsideTheSetDrawBlank) {
    for (int c : {0, 9, 31, 127, 200, 255})
        EXPECT_EQ(lit_pixels(glyph_for(static_cast<unsigned char>(c))), 0) << c;
}

}  // namespace
}  // namespace runes
