#include "platform/terminal/terminal_traits.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace runes {
namespace {

using std::nullopt;

TEST(TerminalTraits, ColoursFromTermColortermAndNoColor) {
    struct Case {
        std::optional<std::string> term;
        std::optional<std::string> colorterm;
        std::optional<std::string> no_color;
        ColourDepth colours;
    };
    for (Case const& c : {
             Case{"xterm", nullopt, nullopt, ColourDepth::standard16},
             Case{"xterm-256color", nullopt, nullopt, ColourDepth::palette256},
             Case{"tmux-256color", nullopt, nullopt, ColourDepth::palette256},
             Case{"screen-256color", nullopt, nullopt, ColourDepth::palette256},
             Case{"xterm-256color", "truecolor", nullopt, ColourDepth::truecolour},
             Case{"xterm", "24bit", nullopt, ColourDepth::truecolour},
             Case{"xterm", "yes", nullopt, ColourDepth::standard16},
             Case{"xterm-256color", "truecolor", "1", ColourDepth::none},
             Case{"xterm", nullopt, "", ColourDepth::standard16},  // NO_COLOR set but empty
             Case{"linux", "truecolor", nullopt, ColourDepth::standard16},
             Case{"linux", nullopt, "yes", ColourDepth::none},
         }) {
        std::optional<TerminalTraits> const traits = terminal_traits({.term = c.term,
                                                                      .colorterm = c.colorterm,
                                                                      .no_color = c.no_color,
                                                                      .locale = "C.UTF-8"});
        ASSERT_TRUE(traits) << *c.term;
        EXPECT_EQ(traits->colours, c.colours)
            << "TERM=" << *c.term << " COLORTERM=" << c.colorterm.value_or("(unset)")
            << " NO_COLOR=" << c.no_color.value_or("(unset)");
    }
}

// xterm and others say what they can in a variable of their own and plain `xterm` in TERM; the
// variable counts only where TERM names such a terminal, not a multiplexer it leaked into.
TEST(TerminalTraits, ATerminalsOwnVariableSaysWhatItShows) {
    struct Case {
        char const* what;
        TerminalEnvironment environment;
        ColourDepth colours;
    };
    for (Case const& c : {
             Case{"a default xterm of today",
                  {.term = "xterm", .xterm_version = "XTerm(379)"},
                  ColourDepth::truecolour},
             Case{"an xterm from before 24-bit colour",
                  {.term = "xterm", .xterm_version = "XTerm(297)"},
                  ColourDepth::palette256},
             Case{"an xterm of no known version",
                  {.term = "xterm", .xterm_version = "XTerm"},
                  ColourDepth::palette256},
             Case{"xterm in tmux",
                  {.term = "tmux-256color", .xterm_version = "XTerm(379)"},
                  ColourDepth::palette256},
             Case{"xterm in GNU screen",
                  {.term = "screen", .xterm_version = "XTerm(379)"},
                  ColourDepth::standard16},
             Case{"xterm's variable on the Linux console",
                  {.term = "linux", .xterm_version = "XTerm(379)"},
                  ColourDepth::standard16},
             Case{"xterm, and NO_COLOR",
                  {.term = "xterm", .no_color = "1", .xterm_version = "XTerm(379)"},
                  ColourDepth::none},
             Case{
                 "VTE", {.term = "xterm-256color", .vte_version = "7006"}, ColourDepth::truecolour},
             Case{"an old VTE", {.term = "xterm", .vte_version = "3405"}, ColourDepth::palette256},
             Case{"Konsole",
                  {.term = "xterm-256color", .konsole_version = "230805"},
                  ColourDepth::truecolour},
             Case{"Windows Terminal",
                  {.term = "xterm-256color", .wt_session = "5b7a"},
                  ColourDepth::truecolour},
             Case{
                 "iTerm2", {.term = "xterm", .term_program = "iTerm.app"}, ColourDepth::truecolour},
             Case{"the Mac's Terminal",
                  {.term = "xterm", .term_program = "Apple_Terminal"},
                  ColourDepth::palette256},
             Case{"tmux's own TERM_PROGRAM",
                  {.term = "screen", .term_program = "tmux"},
                  ColourDepth::standard16},
             Case{"an unknown program",
                  {.term = "xterm", .term_program = "Something"},
                  ColourDepth::standard16},
         }) {
        TerminalEnvironment environment = c.environment;
        environment.locale = "C.UTF-8";
        std::optional<TerminalTraits> const traits = terminal_traits(environment);
        ASSERT_TRUE(traits) << c.what;
        EXPECT_EQ(traits->colours, c.colours) << c.what;
    }
}

// What the terminal is asked of its colours: nothing where the environment proves 24-bit, wants
// none, or names the Linux console; no read-back inside GNU screen, which would show it as text.
TEST(TerminalTraits, TheColourQuestionsFollowWhatTheEnvironmentLeavesOpen) {
    struct Case {
        TerminalEnvironment environment;
        ColourQuestions questions;
    };
    for (Case const& c : {
             Case{{.term = "xterm"}, ColourQuestions::identity_and_read_back},
             Case{{.term = "xterm-256color"}, ColourQuestions::identity_and_read_back},
             Case{{.term = "tmux-256color"}, ColourQuestions::identity_and_read_back},
             Case{{.term = "screen"}, ColourQuestions::identity},
             Case{{.term = "screen.xterm-256color"}, ColourQuestions::identity},
             Case{{.term = "xterm", .colorterm = "truecolor"}, ColourQuestions::none},
             Case{{.term = "xterm", .no_color = "1"}, ColourQuestions::none},
             Case{{.term = "linux"}, ColourQuestions::none},
         }) {
        TerminalEnvironment environment = c.environment;
        environment.locale = "C.UTF-8";
        EXPECT_EQ(terminal_traits(environment)->colour_questions, c.questions)
            << *c.environment.term;
    }
}

// The answers among the bytes: each taken out, the keys typed around them kept, and only what
// they prove counted.
TEST(TerminalTraits, AnswersAreTakenFromAmongTypedKeys) {
    struct Case {
        char const* what;
        std::string bytes;
        std::optional<ColourDepth> colours;
        std::string rest;
    };
    for (Case const& c : {
             Case{"xterm's name", "a\x1bP>|XTerm(379)\x1b\\b", ColourDepth::truecolour, "ab"},
             Case{"an xterm from before 24-bit colour", "\x1bP>|XTerm(330)\x1b\\",
                  ColourDepth::palette256, ""},
             Case{"a 24-bit read-back, colons", "\x1bP1$r0;48:2::1:2:3m\x1b\\",
                  ColourDepth::truecolour, ""},
             Case{"a 24-bit read-back, semicolons", "\x1bP1$r48;2;1;2;3m\x1b\\",
                  ColourDepth::truecolour, ""},
             Case{"a read-back of another colour", "\x1bP1$r0;48;2;1;2;4m\x1b\\", nullopt, ""},
             Case{"a refused read-back", "\x1bP0$r\x1b\\", nullopt, ""},
             Case{"an unknown name", "\x1bP>|Something 1.0\x1b\\", nullopt, ""},
             Case{"screen, then keys", "\x1b[>83;40900;0c\x1b[Ax", ColourDepth::palette256,
                  "\x1b[Ax"},
             Case{"the last answer", "\x1b[?62;22c", nullopt, ""},
             Case{"the best of two", "\x1b[>83;40900;0c\x1bP>|tmux 3.3a\x1b\\",
                  ColourDepth::truecolour, ""},
             Case{"a string not yet ended", "\x1bP>|XTerm(37", nullopt, "\x1bP>|XTerm(37"},
         }) {
        std::string bytes = c.bytes;
        TerminalAnswers const answers = take_answers(bytes);
        EXPECT_EQ(answers.colours, c.colours) << c.what;
        EXPECT_EQ(bytes, c.rest) << c.what;
    }
    std::string shift_f3 = "\x1b[1;2R\x1b[?62c";
    EXPECT_FALSE(take_answers(shift_f3, false).cursor);
    EXPECT_EQ(shift_f3, "\x1b[1;2R") << "a key when the encoding was not asked";
    EXPECT_TRUE(holds_the_last_answer("k\x1b[?1;2c"));
    EXPECT_FALSE(holds_the_last_answer("\x1b[>84;0;0c\x1b[?1;2"));
}

TEST(TerminalTraits, TerminalsThatCannotMoveTheCursorAreRefused) {
    for (std::optional<std::string> const& term :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>("dumb")})
        EXPECT_FALSE(terminal_traits({.term = term, .locale = "C.UTF-8"}))
            << term.value_or("(unset)");
}

TEST(TerminalTraits, TheLocaleSaysUtf8OrTheTerminalIsAsked) {
    struct Case {
        std::optional<std::string> locale;
        std::optional<std::string> term;
        Encoding encoding;
        CharacterSet if_utf8;
    };
    for (Case const& c : {
             Case{"C.UTF-8", "xterm", Encoding::utf8, CharacterSet::braille},
             Case{"en_GB.utf8", "xterm", Encoding::utf8, CharacterSet::braille},
             Case{"de_DE.ISO-8859-1", "xterm", Encoding::ask_the_terminal, CharacterSet::braille},
             Case{"C", "xterm", Encoding::ask_the_terminal, CharacterSet::braille},
             Case{nullopt, "xterm-256color", Encoding::ask_the_terminal, CharacterSet::braille},
             Case{"C.UTF-8", "linux", Encoding::utf8, CharacterSet::console},
             Case{nullopt, "linux", Encoding::ask_the_terminal, CharacterSet::console},
         }) {
        std::optional<TerminalTraits> traits =
            terminal_traits({.term = c.term, .locale = c.locale});
        ASSERT_TRUE(traits);
        EXPECT_EQ(traits->encoding, c.encoding) << c.locale.value_or("(unset)");
        traits->encoding = Encoding::utf8;
        EXPECT_EQ(character_set(*traits), c.if_utf8) << *c.term;
        traits->encoding = Encoding::single_byte;
        EXPECT_EQ(character_set(*traits), CharacterSet::ascii) << *c.term;
        EXPECT_EQ(input_encoding(*traits), InputEncoding::latin1);
    }
}

TEST(TerminalTraits, TheEncodingQuestionIsOneTwoByteCharacterThenAPositionRequest) {
    EXPECT_EQ(k_encoding_question, "\x1b[1;1H\u00e9\x1b[6n");
}

TEST(TerminalTraits, CursorReportsAreFoundAmongTypedKeys) {
    struct Case {
        char const* what;
        std::string bytes;
        std::optional<int> column;
        std::string rest;  // the bytes around the report: keys typed meanwhile
    };
    for (Case const& c : {
             Case{"a UTF-8 terminal", "\x1b[1;2R", 2, ""},
             Case{"a single-byte terminal", "\x1b[1;3R", 3, ""},
             Case{"keys before and after", "ab\x1b[A\x1b[1;2Rc", 2, "ab\x1b[Ac"},
             Case{"not yet complete", "\x1b[1;2", nullopt, "\x1b[1;2"},
             Case{"no report, only keys", "q\x1b[15~", nullopt, "q\x1b[15~"},
             Case{"a lone Esc first", "\x1b\x1b[12;3R", 3, "\x1b"},
             Case{"an arrow and a number", "\x1b[1;5A\x1b[1;2R", 2, "\x1b[1;5A"},
             Case{"nothing", "", nullopt, ""},
         }) {
        std::optional<CursorReport> const report = find_cursor_report(c.bytes);
        ASSERT_EQ(report.has_value(), c.column.has_value()) << c.what;
        std::string rest = c.bytes;
        if (report) {
            EXPECT_EQ(report->column, *c.column) << c.what;
            rest.erase(report->begin, report->end - report->begin);
        }
        EXPECT_EQ(rest, c.rest) << c.what;
    }
    EXPECT_EQ(encoding_from_answer(CursorReport{1, 2, 0, 6}), Encoding::utf8);
    EXPECT_EQ(encoding_from_answer(CursorReport{1, 3, 0, 6}), Encoding::single_byte);
    EXPECT_EQ(encoding_from_answer(nullopt), Encoding::single_byte) << "no answer in time";
}

}  // namespace
}  // namespace runes
