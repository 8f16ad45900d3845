/*
 * Checks how a stream of terminal bytes becomes key codes: an ASCII or code page 437 value for a
 * key that has one, 0 for a key that has none, and nothing for a terminal's own reports. Tables
 * pair the reads a terminal might deliver with the exact list of codes expected. The tables run
 * through one helper that feeds a decoder read by read and drains its keys after each. No real
 * time passes: a pause is an explicit entry in the reads, so timeouts are tested without waiting.
 * The last test drives a decoder directly to see when it is still inside a key.
 */
#include "platform/terminal/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace runes {
namespace {

// Feeds each read in turn; an empty read stands for a pause longer than the Esc timeout.
std::vector<int> decode(std::vector<std::string> const& reads,
                        InputEncoding encoding = InputEncoding::utf8) {
    // One decoder serves the whole list of reads, so an unfinished sequence carries over from one
    // read to the next.
    KeyDecoder decoder(encoding);
    std::vector<int> codes;
    for (std::string const& read : reads) {
        // The pause is reported only here, and an empty string has no bytes to feed. A pause
        // therefore needs an entry of its own between two reads.
        if (read.empty()) decoder.time_passed();
        for (char const byte : read)
            decoder.feed(static_cast<std::uint8_t>(byte));
        while (decoder.has_key())
            codes.push_back(decoder.take_key());
    }
    // Nothing is flushed at the end: a sequence still open adds no code. That is how {"\x1b"}
    // gives an empty list while {"\x1b", ""} gives 27.
    return codes;
}

struct Case {
    char const* what;
    // A plain literal becomes a string that stops at its first NUL, so input holding a zero byte
    // must be built with an explicit length, as for Ctrl+Space.
    std::vector<std::string> reads;
    // Compared whole and in order, so a stray extra code fails a case just as a missing one does.
    std::vector<int> codes;
};

// Every case gets a fresh decoder, so no state leaks between rows, and a failed row does not stop
// the ones after it.
void expect_cases(std::vector<Case> const& cases, InputEncoding encoding = InputEncoding::utf8) {
    for (Case const& c : cases)
        EXPECT_EQ(decode(c.reads, encoding), c.codes) << c.what;
}

TEST(KeyDecoderTest, PlainAndControlKeysKeepTheirCodes) {
    expect_cases({
        {"letters, digits, space", {"aZ7 ~"}, {'a', 'Z', '7', ' ', '~'}},
        {"Enter", {"\r"}, {13}},
        {"Ctrl+C, Ctrl+Z, Ctrl+S, Ctrl+Q", {"\x03\x1a\x13\x11"}, {3, 26, 19, 17}},
        {"Backspace as DEL or BS", {"\x7f\x08"}, {8, 8}},
        {"Tab and Ctrl+Space", {std::string("\t\0", 2)}, {9, 0}},
    });
}

// Two forms break the usual rule for where a CSI sequence ends. In ESC [ [ A the second [ would
// normally be the final byte and leave A as a letter; in ESC [ 2 $ the $ would normally wait for
// one more byte and swallow the x.
TEST(KeyDecoderTest, EachEscapeSequenceIsOneCodeZero) {
    expect_cases({
        {"arrows, CSI", {"\x1b[A\x1b[B\x1b[C\x1b[D"}, {0, 0, 0, 0}},
        {"arrows and Home/End, SS3", {"\x1bOA\x1bOD\x1bOH\x1bOF"}, {0, 0, 0, 0}},
        {"Home/End, CSI", {"\x1b[H\x1b[F"}, {0, 0}},
        {"1~ to 8~",
         {"\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~\x1b[7~\x1b[8~"},
         {0, 0, 0, 0, 0, 0, 0, 0}},
        {"F1-F4, SS3", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, {0, 0, 0, 0}},
        {"F1-F12, 11~ to 24~", {"\x1b[11~\x1b[15~\x1b[17~\x1b[21~\x1b[24~"}, {0, 0, 0, 0, 0}},
        {"with modifiers", {"\x1b[1;5A\x1b[15;2~\x1b[1;2P\x1bO5P"}, {0, 0, 0, 0}},
        {"Linux console F1-F5", {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"}, {0, 0, 0, 0, 0}},
        {"rxvt shifted keys end in $", {"\x1b[2$x"}, {0, 'x'}},
        {"Alt+letter, Alt+Enter, Alt+Backspace", {"\x1bx\x1b\r\x1b\x7f"}, {0, 0, 0}},
        {"Alt+non-ASCII", {"\x1b\xc3\xa9"}, {0}},
        {"type-ahead stays in order", {"a\x1b[Ab\x1bOPc"}, {'a', 0, 'b', 0, 'c'}},
    });
}

// A pause closes whatever is open, as one key. ESC [ 1 ; then a pause gives 0, and the 5 and A
// that follow are typed characters, no longer the tail of an arrow.
TEST(KeyDecoderTest, AnEscPauseTellsALoneEscFromASequence) {
    expect_cases({
        {"lone Esc", {"\x1b", ""}, {27}},
        {"no code before the pause", {"\x1b"}, {}},
        {"two Esc presses", {"\x1b\x1b", ""}, {27, 27}},
        {"Esc, then an arrow", {"\x1b\x1b[A"}, {27, 0}},
        {"Esc, pause, then [A typed", {"\x1b", "", "[A"}, {27, '[', 'A'}},
        {"Alt+[ or a cut-off CSI", {"\x1b[", ""}, {0}},
        {"Alt+O", {"\x1bO", ""}, {0}},
        {"a sequence cut by a pause", {"\x1b[1;", "", "5A"}, {0, '5', 'A'}},
    });
}

// There is no pause between these reads, so draining the decoder after each must not give a key
// early.
TEST(KeyDecoderTest, SequencesSplitAcrossReadsStillDecode) {
    expect_cases({
        {"byte by byte", {"\x1b", "[", "1", ";", "5", "A"}, {0}},
        {"split after ESC", {"\x1b", "[15;2~x"}, {0, 'x'}},
        {"split inside the console's form", {"\x1b[", "[", "E"}, {0}},
        {"split UTF-8", {"\xc3", "\xa9"}, {0x82}},
    });
}

TEST(KeyDecoderTest, GarbageGivesOneCodeAndNoStrayCharacters) {
    // Parameter digits never end a sequence, so all 100000 must be swallowed for a single 0, and
    // the b after them must still be a key.
    std::string const endless = "\x1b[" + std::string(100000, '1') + "A";
    expect_cases({
        {"unknown sequences", {"\x1b[99z\x1b[200~\x1b[1;2;3;4;5X"}, {0, 0, 0}},
        {"control byte inside", {"\x1b[12\x01"}, {0, 1}},
        {"ESC inside", {"\x1b[12\x1b[A"}, {0, 0}},
        {"a character after SS3", {"\x1bO\x01"}, {0, 1}},
        {"an endless sequence", {endless, "b"}, {0, 'b'}},
        {"an endless sequence cut by a pause", {endless.substr(0, 500), "", "b"}, {0, 'b'}},
    });
}

// The character is decoded first, then looked up: c3 a9 is U+00E9, which code page 437 holds at
// 0x82. A character outside that page is still one key, with code 0.
TEST(KeyDecoderTest, TypedCharactersGetTheirCodePage437Code) {
    expect_cases({
        {"e acute, u umlaut, pound", {"\xc3\xa9\xc3\xbc\xc2\xa3"}, {0x82, 0x81, 0x9c}},
        {"box drawing, shade, alpha", {"\xe2\x94\x80\xe2\x96\x91\xce\xb1"}, {0xc4, 0xb0, 0xe0}},
        {"no PC code: euro, emoji, zhe, o slash",
         {"\xe2\x82\xac\xf0\x9f\x98\x80\xd0\xb6\xc3\xb8z"},
         {0, 0, 0, 0, 'z'}},
        {"a C1 control", {"\xc2\x85z"}, {0, 'z'}},
    });
    // Here one byte is one character: e9 alone is the e acute that takes two bytes in UTF-8.
    expect_cases({{"Latin-1 terminal", {"\xe9\xfc\xa4z"}, {0x82, 0x81, 0, 'z'}}},
                 InputEncoding::latin1);
}

// Bytes that are no UTF-8 (a Latin-1 terminal under a UTF-8 locale, a broken link) were still
// key presses: each byte or malformed character that ends is one code 0, never none.
TEST(KeyDecoderTest, BytesThatAreNoCharacterAreKeysWithoutACode) {
    // The byte that breaks off a character is not lost with it: e9 announces three bytes, z cannot
    // continue it, so the result is 0 and then z. A malformed form counts once as a whole, so c0
    // af and ed a0 80 give two zeros, not five.
    expect_cases({
        {"a stray continuation byte", {"\xa9z"}, {0, 'z'}},
        {"Latin-1 e acute, then an ASCII key", {"\xe9z"}, {0, 'z'}},
        {"Latin-1 e acute, then nothing", {"\xe9", ""}, {0}},
        {"no code before the pause", {"\xe9"}, {}},
        {"Latin-1 e and u umlaut", {"\xe9\xfc", ""}, {0, 0}},
        {"a lead byte cut short by Esc", {"\xc3\x1b[A"}, {0, 0}},
        {"overlong and surrogate forms", {"\xc0\xaf\xed\xa0\x80z"}, {0, 0, 'z'}},
        {"bytes no UTF-8 has", {"\xff\xfez"}, {0, 0, 'z'}},
        {"cut short by a pause", {"\xe2\x94", "", "z"}, {0, 'z'}},
        {"after Esc: still one key", {"\x1b\xe9", ""}, {0}},
    });
}

// Terminals set to send 8-bit controls start a key's sequence with one byte, CSI (9b) or SS3
// (8f): one key in every locale, not the keys its digits and final byte would be.
TEST(KeyDecoderTest, EightBitControlSequencesAreOneKeyInEveryLocale) {
    // Some digits and letters are written as hex because a \x escape takes in every hex digit
    // after it: "\x9b3" would be one oversized escape, not two bytes.
    std::vector<Case> const cases = {
        {"Delete, CSI 3 ~", {"\x9b\x33\x7e"}, {0}},
        {"F6, CSI 17 ~, then a letter", {"\x9b\x31\x37\x7ex"}, {0, 'x'}},
        {"Up and F1 with SS3", {"\x9b\x41\x8fP"}, {0, 0}},
        {"a modified arrow", {"\x9b\x31;5C"}, {0}},
        {"split across reads", {"\x9b", "", "7~"}, {0, '7', '~'}},
        {"split without a pause", {"\x9b", "7", "~"}, {0}},
        {"Esc, then an 8-bit arrow", {"\x1b\x9b\x42"}, {27, 0}},
    };
    expect_cases(cases);
    expect_cases(cases, InputEncoding::latin1);
    // c2 9b is the UTF-8 form of U+009B, the same CSI control.
    expect_cases({{"sent as UTF-8", {"\xc2\x9b\x37\x7e"}, {0}}});
    // c4 9b is U+011B. Were its second byte taken for CSI, the z would vanish as the final byte of
    // a sequence.
    expect_cases({{"a UTF-8 character ending in 9b stays one", {"\xc4\x9bz"}, {0, 'z'}}});
}

// What a terminal reports of its own, asked or not (colours, the mouse, focus, the answers to a
// question that came too late) is no key press.
TEST(KeyDecoderTest, ReportsThatATerminalSendsOfItsOwnAreNoKeys) {
    // Neighbouring bytes decide between report and key. ESC ] followed by a digit opens a report,
    // but ESC ] x is Alt+] and then x. ESC [ M takes three more raw bytes as mouse data, which may
    // be above 7f, yet is a key if a pause comes first. A pause inside a report drops it without a
    // code.
    std::vector<Case> const cases = {
        {"a background colour, OSC to BEL", {"\x1b]11;rgb:aaaa/aaaa/aaaa\x07z"}, {'z'}},
        {"a colour, OSC to ST", {"\x1b]10;rgb:0000/0000/0000\x1b\\z"}, {'z'}},
        {"a palette entry", {"\x1b]4;1;rgb:cdcd/0000/0000\x07"}, {}},
        {"X10 mouse, button press", {"\x1b[M !!z"}, {'z'}},
        {"X10 mouse beyond column 95", {"\x1b[M \xe0\xc5z"}, {'z'}},
        {"SGR mouse press and release", {"\x1b[<0;12;5M\x1b[<0;12;5mz"}, {'z'}},
        {"urxvt mouse", {"\x1b[32;12;5Mz"}, {'z'}},
        {"focus in and out", {"\x1b[I\x1b[Oz"}, {'z'}},
        {"primary device attributes", {"\x1b[?62;22c"}, {}},
        {"secondary device attributes", {"\x1b[>41;379;0cz"}, {'z'}},
        {"a mode report", {"\x1b[?2026;2$yz"}, {'z'}},
        {"the terminal's name", {"\x1bP>|XTerm(379)\x1b\\z"}, {'z'}},
        {"a setting read back", {"\x1bP1$r0;38:2::1:2:3m\x1b\\z"}, {'z'}},
        {"a report cut by a pause", {"\x1b]11;rgb:aa", "", "z"}, {'z'}},
        {"8-bit OSC",
         {"\x9d"
          "11;rgb:aaaa/aaaa/aaaa\x07z"},
         {'z'}},
        {"keys around them", {"a\x1b]11;rgb:1/2/3\x07\x1b[Ab"}, {'a', 0, 'b'}},
        {"Alt+] and Alt+P are keys", {"\x1b]x\x1bPy"}, {0, 'x', 0, 'y'}},
        {"Alt+] by itself", {"\x1b]", ""}, {0}},
        {"Alt+[ then M typed later", {"\x1b[M", ""}, {0}},
        {"a cursor position report may be Shift+F3", {"\x1b[1;2R"}, {0}},
    };
    expect_cases(cases);
    expect_cases(cases, InputEncoding::latin1);
}

// xterm's default Alt sets the eighth bit of the letter and sends the character that makes:
// Alt+a is the a acute anyone can type, but each press is one key all the same.
TEST(KeyDecoderTest, XtermsEightBitAltGivesOneKeyForEachPress) {
    // Alt+c is 63 + 80 = e3 in hex, sent as c3 a3, which has no PC code and gives 0. Alt+i is 69 +
    // 80 = e9, so it gives 0x82 like a typed e acute.
    expect_cases({
        {"Alt+c, Alt+p, Alt+u, Alt+x: no PC code",
         {"\xc3\xa3\xc3\xb0\xc3\xb5\xc3\xb8"},
         {0, 0, 0, 0}},
        {"Alt+a, Alt+i: a and e acute", {"\xc3\xa1\xc3\xa9"}, {0xa0, 0x82}},
        {"Alt+Shift+a, Alt+Ctrl+a", {"\xc3\x81\xc2\x81"}, {0, 0}},
    });
    expect_cases({{"the same on a Latin-1 terminal",
                   {"\xe3\xf0\xf5\xf8\xe1\xc1\x81"},
                   {0, 0, 0, 0, 0xa0, 0, 0}}},
                 InputEncoding::latin1);
}

// No key is taken here, so the finished a stays queued throughout: a waiting key does not count as
// awaiting more, only an unfinished one does.
TEST(KeyDecoderTest, AwaitsMoreOnlyInsideAKey) {
    KeyDecoder decoder;
    decoder.feed(std::uint8_t{'a'});
    EXPECT_FALSE(decoder.awaiting_more());
    decoder.feed(std::uint8_t{0x1b});
    EXPECT_TRUE(decoder.awaiting_more());
    decoder.feed(std::uint8_t{'['});
    EXPECT_TRUE(decoder.awaiting_more());
    decoder.feed(std::uint8_t{'A'});
    EXPECT_FALSE(decoder.awaiting_more());
}

}  // namespace
}  // namespace runes
