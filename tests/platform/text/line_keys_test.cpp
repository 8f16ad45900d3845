#include "platform/text/line_keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace runes {
namespace {

std::vector<int> keys_of(std::string_view typed, bool ended = false) {
    LineKeys keys;
    keys.feed(std::span(reinterpret_cast<std::uint8_t const*>(typed.data()), typed.size()));
    if (ended) keys.end_of_input();
    std::vector<int> codes;
    while (keys.has_key())
        codes.push_back(keys.take_key());
    return codes;
}

TEST(LineKeys, EachLineIsOneKey) {
    struct Case {
        std::string_view typed;
        std::vector<int> keys;
    };
    Case const cases[] = {
        {"1\n", {'1'}},
        {"7 please\n", {'7'}},                  // the first character alone
        {"\n", {13}},                           // an empty line is Enter
        {"\r\n", {13}},                         // CR LF is one line end
        {"3\r\n\r\n", {'3', 13}},
        {" \n", {' '}},
        {"<Esc>\n", {27}},                      // a key script's name is that key
        {"<F1>\n", {0}},
        {"<Ctrl-C>\n", {3}},
        {"<lt>\n", {'<'}},
        {"<Esc> \n", {'<'}},                    // only a line that is exactly the name
        {"<Nothing>\n", {'<'}},
        {"<\n", {'<'}},
        {"<>\n", {'<'}},
        {"\xc3\xa9t\xc3\xa9\n", {0x82}},         // e acute: its code page 437 code
        {"\xe2\x82\xac\n", {0}},                // the euro sign: no code in the set
        {"\xff\n", {0}},                        // not UTF-8: a key all the same
        {"\xe2\x82\n", {0}},                    // a character cut short by the line end
        {"\t\n", {9}},
        {"a\rb\n", {'a'}},                      // a CR inside a line is part of it
        {"1\n2\n\n3", {'1', '2', 13}},          // a line not yet ended is no key yet
    };
    for (Case const& c : cases)
        EXPECT_EQ(keys_of(c.typed), c.keys) << "typed '" << c.typed << "'";
}

TEST(LineKeys, TheLastLineCountsAtTheEndOfInputAndNothingMore) {
    EXPECT_EQ(keys_of("1\n2", true), (std::vector<int>{'1', '2'}));
    EXPECT_EQ(keys_of("1\n", true), (std::vector<int>{'1'}));
    EXPECT_EQ(keys_of("", true), std::vector<int>{});
    EXPECT_EQ(keys_of("<Esc>", true), std::vector<int>{27});
}

TEST(LineKeys, ALineComesWholeFromPiecesAndALongOneCostsNoMore) {
    LineKeys keys;
    for (char const byte : std::string_view("<Es"))
        keys.feed(static_cast<std::uint8_t>(byte));
    EXPECT_FALSE(keys.has_key());
    for (char const byte : std::string_view("c>\n"))
        keys.feed(static_cast<std::uint8_t>(byte));
    ASSERT_TRUE(keys.has_key());
    EXPECT_EQ(keys.take_key(), 27);
    // A megabyte without a line end, then its end: one key, its first character's.
    std::string const long_line = "8" + std::string(1 << 20, 'x') + "\r\n";
    EXPECT_EQ(keys_of(long_line), std::vector<int>{'8'});
    // A long line that starts and ends like a name is none.
    EXPECT_EQ(keys_of("<" + std::string(40, 'F') + ">\n"), std::vector<int>{'<'});
}

}  // namespace
}  // namespace runes
