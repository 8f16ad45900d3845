#include "platform/key_script.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace runes {
namespace {

using Codes = std::vector<unsigned char>;

TEST(KeyScript, PrintableCharactersAreThemselves) {
    EXPECT_EQ(parse_key_script("7 aZ~>"), (Codes{'7', ' ', 'a', 'Z', '~', '>'}));
    EXPECT_EQ(parse_key_script(""), Codes{});
}

TEST(KeyScript, NamedKeysGiveTheirCodes) {
    struct Case {
        char const* script;
        unsigned char code;
    };
    for (Case c : {Case{"<lt>", 60},   {"<Enter>", 13}, {"<Esc>", 27},      {"<Tab>", 9},
                   {"<Backspace>", 8}, {"<Space>", 32}, {"<Ctrl-A>", 1},    {"<Ctrl-C>", 3},
                   {"<Ctrl-Z>", 26},   {"<Up>", 0},     {"<Down>", 0},      {"<Left>", 0},
                   {"<Right>", 0},     {"<Home>", 0},   {"<End>", 0},       {"<PgUp>", 0},
                   {"<PgDn>", 0},      {"<Ins>", 0},    {"<Del>", 0},       {"<F1>", 0},
                   {"<F10>", 0},       {"<F12>", 0},    {"<Alt-A>", 0},     {"<Alt-Z>", 0},
                   {"<Alt-0>", 0},     {"<Alt-9>", 0},  {"<Ctrl-Break>", 0}})
        EXPECT_EQ(parse_key_script(c.script), Codes{c.code}) << c.script;
}

TEST(KeyScript, NamesAndCharactersMixInOrder) {
    EXPECT_EQ(parse_key_script("3<Enter><lt>x<F5>"), (Codes{'3', 13, '<', 'x', 0}));
}

TEST(KeyScript, BadScriptsAreRejectedQuotingTheToken) {
    struct Case {
        char const* script;
        char const* quoted;
    };
    for (Case c : {Case{"<Foo>", "'<Foo>'"},
                   {"ab<Enter", "'<Enter'"},
                   {"<", "'<'"},
                   {"<<Esc>", "'<'"},
                   {"<F13>", "'<F13>'"},
                   {"<Ctrl-a>", "'<Ctrl-a>'"},
                   {"<Alt-!>", "'<Alt-!>'"},
                   {"<>", "'<>'"},
                   {"<enter>", "'<enter>'"}}) {
        try {
            parse_key_script(c.script);
            ADD_FAILURE() << c.script << " was accepted";
        } catch (KeyScriptError const& error) {
            EXPECT_THAT(error.what(), ::testing::HasSubstr(c.quoted)) << c.script;
        }
    }
}

TEST(KeyScript, ControlAndNonAsciiBytesAreRejected) {
    EXPECT_THROW(parse_key_script("a\nb"), KeyScriptError);
    EXPECT_THROW(parse_key_script("\xC3\xA9"), KeyScriptError);
}

}  // namespace
}  // namespace runes
