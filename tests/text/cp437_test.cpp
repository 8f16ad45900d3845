/*
 * Checks the conversion from Unicode to code page 437, both for single characters and for UTF-8
 * text. Fixed cases pin down what happens to characters without a code: no value from
 * cp437_from_unicode, 0 from cp437_key, and nothing added to the text by cp437_from_utf8. The
 * codes from 0x80 up are then compared with the table in the C library's iconv, so a slip in the
 * table shows even where no fixed case covers it.
 */
#include "text/cp437.hpp"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <string>

namespace runes {
namespace {

// The Cyrillic U+0441 looks like a Latin c but must get no code: characters are not matched by
// shape.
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

TEST(Cp437, ACharacterWithoutACodeIsStillAKey) {
    EXPECT_EQ(cp437_key(U'\u00E9'), 0x82);
    EXPECT_EQ(cp437_key(U'\u20AC'), 0);
    EXPECT_EQ(cp437_key(U'\U0001F600'), 0);
}

TEST(Cp437, DecodesUtf8AndLeavesOutWhatHasNoCode) {
    EXPECT_EQ(cp437_from_utf8("a\xC3\xA9z"), "a\x82z");  // é
    // The literal is split because a hex escape takes in every hex digit after it, so "\xAC5"
    // would be read as one escape.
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

// Each overlong form carries the bits of 0x41: C1 81 gives 1 << 6 | 1. Decoding by bits alone
// would let a second spelling of 'A' through.
TEST(Cp437, OverlongFormsAndSurrogatesAreNoCharacters) {
    EXPECT_EQ(cp437_from_utf8("\xC1\x81"), "");          // 'A' in two bytes
    EXPECT_EQ(cp437_from_utf8("\xE0\x81\x81z"), "z");    // 'A' in three
    EXPECT_EQ(cp437_from_utf8("\xF0\x80\x81\x81"), "");  // 'A' in four
    EXPECT_EQ(cp437_from_utf8("\xED\xA0\x80!"), "!");    // a surrogate
    EXPECT_EQ(cp437_from_utf8("\xF4\x90\x80\x80"), "");  // past U+10FFFF
}

// The C library's own code page 437 converter, an independent copy of the table.
std::u32string upper_half_by_iconv() {
    // Naming the byte order keeps iconv from writing a byte order mark, which would shift every
    // character by one place.
    iconv_t const converter = iconv_open("UTF-32LE", "CP437");
    if (converter == reinterpret_cast<iconv_t>(-1)) return {};
    std::string in;
    for (int code = 0x80; code <= 0xFF; ++code)
        in += static_cast<char>(code);
    std::u32string out(in.size(), U'\0');
    char* in_at = in.data();
    auto* out_at = reinterpret_cast<char*>(out.data());
    std::size_t in_left = in.size();
    std::size_t out_left = out.size() * sizeof(char32_t);
    // iconv moves both pointers and counts both sizes down, so it gets local copies. A failure
    // becomes an empty string, which the test below takes as a reason to skip.
    std::size_t const done = iconv(converter, &in_at, &in_left, &out_at, &out_left);
    iconv_close(converter);
    return done == static_cast<std::size_t>(-1) ? std::u32string() : out;
}

TEST(Cp437, UpperHalfAgreesWithTheCLibrarysTable) {
    std::u32string const expected = upper_half_by_iconv();
    if (expected.empty()) GTEST_SKIP() << "the C library has no CP437 converter (gconv)";
    for (int code = 0x80; code <= 0xFF; ++code) {
        char32_t const character = expected[static_cast<std::size_t>(code - 0x80)];
        EXPECT_EQ(cp437_from_unicode(character), static_cast<unsigned char>(code))
            << "code " << code << " is U+" << std::hex << static_cast<std::uint32_t>(character);
    }
}

}  // namespace
}  // namespace runes
