// Messages quote user input as one printable line: escapes for what a terminal would act on,
// printable UTF-8 as it is, and a cut with "..." for what is too long.
#include "text/printable.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace runes {
namespace {

TEST(Printable, ControlAndUnprintableBytesAreEscapedAndTextStays) {
    struct Case {
        std::string text;
        std::string shown;
    };
    for (Case const& c : {Case{"--bogus", "--bogus"},
                          {"--bo\x1b[31mgus\nline2", "--bo\\x1b[31mgus\\nline2"},
                          {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
                          {"\t\r\x7f", "\\t\\r\\x7f"},
                          {std::string("a\0b", 3), "a\\x00b"},
                          {"f\xc3\xbcr \xe2\x96\x91", "f\xc3\xbcr \xe2\x96\x91"},
                          {"\xc2\x9b[2J", "\\xc2\\x9b[2J"},  // the C1 CSI, as UTF-8
                          {"\xff\xfe", "\\xff\\xfe"},
                          {"\xc1\x81", "\\xc1\\x81"},           // an overlong 'A'
                          {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
                          {"\xe2\x96", "\\xe2\\x96"},           // cut short
                          {"back\\slash", "back\\slash"}}) {
        EXPECT_EQ(printable(c.text), c.shown) << c.shown;
        EXPECT_EQ(printable(printable(c.text)), printable(c.text)) << c.shown;
    }
}

TEST(Printable, LongTextIsCutWithAnEllipsisNeverInsideAnEscape) {
    EXPECT_EQ(printable(std::string(131'071, 'a'), 10), "aaaaaaaaaa...");
    EXPECT_EQ(printable("abcdefghij", 10), "abcdefghij");
    EXPECT_EQ(printable("ab\x1b[cd", 5), "ab...");
    EXPECT_EQ(printable("abcd\xc3\xbc", 5), "abcd...");  // nor inside a character
    EXPECT_EQ(quote("x\ny"), "'x\\ny'");
}

TEST(Printable, QuotedInputIsCutInTheMiddleSoBothEndsShow) {
    std::string const folder = "/tmp/" + std::string(200, 'd') + "/keys.txt";
    std::string const quoted = quote(folder);
    EXPECT_EQ(quoted.size(), k_quote_limit + 5);
    EXPECT_TRUE(quoted.starts_with("'/tmp/ddd")) << quoted;
    EXPECT_TRUE(quoted.ends_with("ddd/keys.txt'")) << quoted;
    EXPECT_EQ(std::count(quoted.begin(), quoted.end(), '.'), 4) << quoted;  // "..." and ".txt"
    std::string const escapes = quote(std::string(1'000, '\x1b'));
    EXPECT_LE(escapes.size(), k_quote_limit + 5);
    EXPECT_TRUE(escapes.ends_with("\\x1b\\x1b'")) << escapes;
    EXPECT_EQ(quote(std::string(k_quote_limit, 'q')), "'" + std::string(k_quote_limit, 'q') + "'");
}

}  // namespace
}  // namespace runes
