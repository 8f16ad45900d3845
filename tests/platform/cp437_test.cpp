#include "platform/cp437.hpp"

#include <gtest/gtest.h>

namespace runes {
namespace {

TEST(Cp437, MapsTypedCharactersToTheirCodes) {
    struct Case {
        char32_t character;
        std::optional<unsigned char> code;
    };
    for (Case const& c :
         {Case{U'a', 'a'}, Case{U' ', ' '}, Case{U'~', '~'}, Case{U'\u00C7', 0x80},
          Case{U'\u00E9', 0x82}, Case{U'\u00DF', 0xE1}, Case{U'\u00A0', 0xFF},
          Case{U'\u2591', 0xB0}, Case{U'\t', std::nullopt}, Case{U'\u007F', std::nullopt},
          Case{U'\u20AC', std::nullopt}, Case{U'\u0441', std::nullopt}})
        EXPECT_EQ(cp437_from_unicode(c.character), c.code) << static_cast<unsigned>(c.character);
}

TEST(Cp437, DecodesUtf8AndLeavesOutWhatHasNoCode) {
    EXPECT_EQ(cp437_from_utf8("a\xC3\xA9z"), "a\x82z");  // é
    EXPECT_EQ(cp437_from_utf8("\xE2\x82\xAC"
                              "5"),
              "5");                                        // the euro sign has no code
    EXPECT_EQ(cp437_from_utf8("\xE2\x96\x88"), "\xDB");    // full block, 3 bytes
    EXPECT_EQ(cp437_from_utf8("\xF0\x9F\x99\x82!"), "!");  // 4 bytes, no code
    EXPECT_EQ(cp437_from_utf8("\xC3"
                              "a\xFF\x80"
                              "b"),
              "ab");                             // malformed bytes
    EXPECT_EQ(cp437_from_utf8("\xE2\x96"), "");  // cut short
}

}  // namespace
}  // namespace runes
