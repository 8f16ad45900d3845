/*
 * Checks the script language for key presses, in which printable characters stand for themselves
 * and names in angle brackets for other keys. Scripts go in by two ways: parse_key_script takes a
 * whole string and reports mistakes by column, while KeyScriptParser pulls pieces from a callback,
 * skips line ends and reports file name, line and column. The helpers parse_in_pieces and error_of
 * drive the second way, so the same script can be cut at different places and must give the same
 * keys or the same message. The last test goes back from codes to script with write_key_script.
 */
#include "text/key_script.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace runes {
namespace {

using Codes = std::vector<unsigned char>;

// A script as a file gives it: in pieces of `piece_size` bytes, line ends ignored.
Codes parse_in_pieces(std::string const& script, std::size_t piece_size) {
    std::size_t at = 0;
    KeyScriptParser parser(
        [&] {
            // Taken from a string_view so that the piece points into script, which outlives the
            // parser; substr on the string itself would return a temporary. At the end of the
            // script, substr gives an empty piece, the only sign that the input is over.
            std::string_view const piece = std::string_view(script).substr(at, piece_size);
            at += piece.size();
            return piece;
        },
        "keys.txt", LineEnds::ignored);
    Codes codes;
    // The loop tests whether there is a code, not its value, so a key with code 0 does not end it.
    while (std::optional<unsigned char> const code = parser.next_key())
        codes.push_back(*code);
    return codes;
}

// Returns "accepted" when nothing is thrown, so a failed comparison shows that word in place of a
// message.
std::string error_of(std::string const& script, std::size_t piece_size = 4096) {
    try {
        parse_in_pieces(script, piece_size);
    } catch (KeyScriptError const& error) {
        return error.what();
    }
    return "accepted";
}

TEST(KeyScript, PrintableCharactersAreThemselves) {
    EXPECT_EQ(parse_key_script("7 aZ~>"), (Codes{'7', ' ', 'a', 'Z', '~', '>'}));
    EXPECT_EQ(parse_key_script(""), Codes{});
}

// Ctrl with a letter gives the letter's place in the alphabet, so Ctrl-Z is 26. Cursor, function
// and Alt keys all give 0, so the code alone does not tell them apart.
TEST(KeyScript, NamedKeysGiveTheirCodes) {
    struct Case {
        char const* script;
        unsigned char code;
    };
    // The first element names its type so that the list's type can be deduced; the others then
    // need only braces.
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
    // In "<<Esc>" the second '<' ends the first token, so only a single '<' is quoted. Names are
    // case-sensitive: <enter> and <Ctrl-a> are unknown.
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
            // Without this a script that parses would leave the try block quietly and the case
            // would pass.
            ADD_FAILURE() << c.script << " was accepted";
        } catch (KeyScriptError const& error) {
            EXPECT_THAT(error.what(), ::testing::HasSubstr(c.quoted)) << c.script;
        }
    }
}

TEST(KeyScript, ControlAndNonAsciiBytesAreRejectedSayingWhere) {
    struct Case {
        char const* script;
        char const* says;
    };
    // Columns count from 1, and a bad name is reported at its '<', so "12<Foo>" gives column 3.
    // The space after each number keeps 10 from matching 107.
    for (Case c : {Case{"a\nb", "key script, column 2: character code 10 "},
                   {"\xC3\xA9", "key script, column 1: character code 195 "},
                   {"ab\x1b]0;x\x07", "key script, column 3: character code 27 "},
                   {"12<Foo>", "key script, column 3: unknown key name '<Foo>'"}}) {
        try {
            parse_key_script(c.script);
            ADD_FAILURE() << c.says << ": accepted";
        } catch (KeyScriptError const& error) {
            EXPECT_THAT(error.what(), ::testing::StartsWith(c.says));
        }
    }
}

TEST(KeyScript, QuotedTokensArePrintableAndShort) {
    // With its '<' this is 131072 bytes, so at the default piece size the unclosed name runs over
    // many pieces.
    std::string const runaway = "<" + std::string(131'071, 'x');
    for (std::string const& script : std::vector<std::string>{
             runaway, runaway + ">", "<\x1b]0;title\x07>", "<Ent\ner>", "<Enter\r\n"}) {
        std::string const message = error_of(script);
        EXPECT_LT(message.size(), 300u) << message;
        for (char const c : message)
            EXPECT_TRUE(c >= 32 && c < 127) << message;
    }
    EXPECT_THAT(error_of(runaway),
                ::testing::MatchesRegex(".*'<x+[.][.][.]x+' \\(write <lt> for a '<' key\\)"));
    EXPECT_THAT(error_of("<\x1b]0;title\x07>"),
                ::testing::HasSubstr("unknown key name '<\\x1b]0;title\\x07>'"));
}

TEST(KeyScript, AFileReadInPiecesGivesTheSameKeysWithLineEndsIgnored) {
    std::string const script = "  3<Enter>\n<lt>x\r\n\n<F12><Ctrl-C>\r\n7";
    Codes const expected = {' ', ' ', '3', 13, '<', 'x', 0, 3, '7'};
    // Sizes 1 to 7 split names such as <Enter> between calls, and size 1 also parts each \r from
    // its \n, so the parser has to carry its state over.
    for (std::size_t piece_size : {1u, 2u, 3u, 7u, 4096u})
        EXPECT_EQ(parse_in_pieces(script, piece_size), expected) << piece_size;
    EXPECT_EQ(parse_in_pieces("", 1), Codes{});
}

TEST(KeyScript, MistakesInAFileNameTheLineAndColumn) {
    struct Case {
        char const* script;
        char const* says;
    };
    // A lone \r is no line end and is refused as character 13. A line end inside a name leaves the
    // name unclosed instead of joining its halves, and the column starts again on each line: in "
    // c<Ent" the '<' is at 3.
    for (Case c : {Case{"12\n<Foo>", "keys.txt, line 2, column 1: unknown key name '<Foo>'"},
                   {"\n\n  \x1b", "keys.txt, line 3, column 3: character code 27 "},
                   {"a\rb", "keys.txt, line 1, column 2: character code 13 "},
                   {"ab\r\n c<Ent\ner>", "keys.txt, line 2, column 3: unclosed key name '<Ent'"},
                   {"x\n\r\n<", "keys.txt, line 3, column 1: unclosed key name '<'"}}) {
        for (std::size_t piece_size : {1u, 4096u})
            EXPECT_THAT(error_of(c.script, piece_size), ::testing::StartsWith(c.says))
                << piece_size;
    }
}

TEST(KeyScript, EveryCodeANameGivesIsWrittenBackAsAScriptOfTheSameKeys) {
    Codes named;
    for (int code = 0; code < 256; ++code) {
        Codes const one = {static_cast<unsigned char>(code)};
        std::optional<std::string> const script = write_key_script(one);
        if (!script) continue;
        EXPECT_EQ(parse_key_script(*script), one) << *script;
        named.push_back(static_cast<unsigned char>(code));
    }
    // 1 + 26 + 1 + 95 = 123. Enter, Tab and Backspace add nothing, as 13, 9 and 8 are already
    // among the 26 Ctrl codes.
    EXPECT_EQ(named.size(), 1u + 26 + 1 + 95) << "code 0, Ctrl-A..Z, Esc and the printable keys";
    // Where several names share a code, the writer settles on one: 13 is <Enter> rather than
    // <Ctrl-M>, and 0 is <Up>.
    EXPECT_EQ(write_key_script(Codes{'a', '<', 13, 8, 9, 27, 0, 3, ' '}),
              "a<lt><Enter><Backspace><Tab><Esc><Up><Ctrl-C> ");
    EXPECT_EQ(write_key_script(Codes{200}), std::nullopt);
    EXPECT_EQ(write_key_script(Codes{127}), std::nullopt);
}

}  // namespace
}  // namespace runes
