// Names cross between UTF-8 and UTF-16 without losing a character, a lone surrogate included,
// and the saved picture's name skips the names taken.
#include "text/path_text.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace runes {
namespace {

TEST(PathText, NamesCrossToUTF16AndBack) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    for (Case const& c : {
             Case{"shots", u"shots"},
             Case{"\xc3\xa9t\xc3\xa9-\xe2\x82\xac", u"\u00e9t\u00e9-\u20ac"},  // été-€
             Case{"\xf0\x9f\x98\x80", u"\U0001F600"},                          // beyond 16 bits
             Case{"", u""},
         }) {
        EXPECT_EQ(utf16_from_utf8(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(utf8_from_utf16(c.utf16), c.utf8) << c.utf8;
        EXPECT_TRUE(is_well_formed_utf8(c.utf8)) << c.utf8;
    }
}

TEST(PathText, ALoneSurrogateKeepsItsOwnFormAndIsNoCharacter) {
    std::u16string const lone_low = {u'x', char16_t(0xDFFF), u'y'};
    std::u16string const lone_high_at_end = {u'x', char16_t(0xD83D)};
    EXPECT_EQ(utf8_from_utf16(lone_low), "x\xed\xbf\xbfy");
    EXPECT_EQ(utf8_from_utf16(lone_high_at_end), "x\xed\xa0\xbd");
    for (std::string const& malformed :
         {utf8_from_utf16(lone_low), utf8_from_utf16(lone_high_at_end), std::string("a\xff"),
          std::string("\xc3"), std::string("\xc0\xaf")})
        EXPECT_FALSE(is_well_formed_utf8(malformed)) << malformed;
    // What is no character becomes U+FFFD on the way to UTF-16, never a different character.
    EXPECT_EQ(utf16_from_utf8("x\xed\xbf\xbfy"), u"x\uFFFDy");
    EXPECT_EQ(utf16_from_utf8("a\xff"
                              "b"),
              u"a\uFFFDb");
    EXPECT_EQ(utf16_from_utf8("\xc3"
                              "b"),
              u"\uFFFDb");
}

TEST(PathText, APictureTakesTheFirstFreeName) {
    LocalDateTime const when{{2026, 12, 24}, {18, 30, 5, 0}};
    std::set<std::string> taken;
    auto const is_taken = [&taken](std::string const& name) { return taken.count(name) > 0; };
    EXPECT_EQ(free_picture_name(when, is_taken), "runes-2026-12-24-183005.png");
    taken = {"runes-2026-12-24-183005.png", "runes-2026-12-24-183005-2.png"};
    EXPECT_EQ(free_picture_name(when, is_taken), "runes-2026-12-24-183005-3.png");
}

}  // namespace
}  // namespace runes
