#include "platform/terminal/terminal.hpp"

#include <gtest/gtest.h>

#include <poll.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "display/drawing.hpp"
#include "display/screen.hpp"
#include "platform/posix/system_clock.hpp"
#include "support/pseudo_terminal.hpp"

namespace runes {
namespace {

using namespace std::chrono_literals;
using runes::testing::modes_of;
using runes::testing::PseudoTerminal;
using runes::testing::same_modes;

Screen menu_like_screen() {
    Screen screen;
    screen.set_mode();
    screen.set_colour(5, 7);
    screen.locate(4, 23);
    screen.print_text("RUNES - A FUN & INTERESTING GAME");
    draw_line(screen, {0, 349}, {639, 349}, 14);  // a frame's bottom line in row 25
    return screen;
}

bool contains(std::string const& text, std::string const& part) {
    return text.find(part) != std::string::npos;
}

// Typed bytes reach the slave side a moment later.
void wait_until_typed_arrives(PseudoTerminal const& pty) {
    pollfd fd{pty.slave(), POLLIN, 0};
    poll(&fd, 1, 2000);
}

class TerminalPlatformTest : public ::testing::Test {
protected:
    PseudoTerminal pty;
};

// Terminals as they answer the questions of the start (xterm, tmux and GNU screen as they
// answered on this machine; VTE and mosh as they are written to).
using Answers = PseudoTerminal::Answers;
Answers const k_xterm = {{"\x1b[6n", "\x1b[1;2R"},
                         {"\x1b[>q", "\x1bP>|XTerm(379)\x1b\\"},
                         {"\x1b[>c", "\x1b[>41;379;0c"},
                         {"\x1bP$qm\x1b\\", "\x1bP1$r0;48:2::1:2:3m\x1b\\"},
                         {"\x1b[c", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"}};
Answers const k_old_xterm = {{"\x1b[>c", "\x1b[>41;340;0c"},
                             {"\x1bP$qm\x1b\\", "\x1bP1$r0;48:2::1:2:3m\x1b\\"},
                             {"\x1b[c", "\x1b[?64;1;2;6;9;15;18;21;22c"}};
Answers const k_tmux = {
    {"\x1b[>q", "\x1bP>|tmux 3.3a\x1b\\"}, {"\x1b[>c", "\x1b[>84;0;0c"}, {"\x1b[c", "\x1b[?1;2c"}};
Answers const k_screen = {{"\x1b[>c", "\x1b[>83;40900;0c"}, {"\x1b[c", "\x1b[?1;2c"}};
Answers const k_vte = {{"\x1b[>c", "\x1b[>65;7006;1c"}, {"\x1b[c", "\x1b[?65;1;9c"}};
Answers const k_mosh = {{"\x1b[>c", "\x1b[>1;10;0c"}, {"\x1b[c", "\x1b[?62c"}};
// A terminal that reads a 24-bit colour back as the palette entry it shows instead.
Answers const k_rounding = {{"\x1bP$qm\x1b\\", "\x1bP1$r0;48;5;16m\x1b\\"},
                            {"\x1b[c", "\x1b[?62;22c"}};

TEST_F(TerminalPlatformTest, TakesTheTerminalAndGivesItBackAsItWas) {
    termios const before = modes_of(pty.slave());
    {
        TerminalPlatform platform(pty.slave(), pty.slave(), {}, system_clock());
        platform.enter_graphics();
        termios const raw = modes_of(pty.slave());
        EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
        std::string const taken = pty.output();
        EXPECT_TRUE(contains(taken, "\x1b[?1049h")) << "alternate screen";
        EXPECT_TRUE(contains(taken, "\x1b[?25l")) << "cursor hidden";
        EXPECT_TRUE(contains(taken, "\x1b[?7l")) << "autowrap off";
    }
    EXPECT_TRUE(same_modes(before, modes_of(pty.slave())));
    // From the start of a fresh line below the picture, for a terminal without an alternate
    // screen; then the terminal's own modes.
    EXPECT_EQ(pty.output(), "\x1b[0m\x1b[999;1H\r\n\x1b[?7h\x1b[?25h\x1b[?1049l");
}

TEST_F(TerminalPlatformTest, KeysTypedBeforeTheStartAreKeptInOrder) {
    pty.type("ab\x1b[A");
    TerminalPlatform platform(pty.slave(), pty.slave(), {}, system_clock());
    platform.enter_graphics();
    pty.type("\x03\x1b");
    for (int const code : {int{'a'}, int{'b'}, 0, 3, 27})
        EXPECT_EQ(platform.next_key(), code);
}

// The pause that tells a lone Esc from an escape sequence is short; a long one would leave the
// player waiting. The bound is generous: it checks the behaviour, not the speed.
TEST_F(TerminalPlatformTest, ALoneEscIsKey27Promptly) {
    TerminalPlatform platform(pty.slave(), pty.slave(), {}, system_clock());
    platform.enter_graphics();
    pty.type("\x1b");
    auto const start = std::chrono::steady_clock::now();
    EXPECT_EQ(platform.next_key(), 27);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
}

TEST_F(TerminalPlatformTest, PresentWritesOnlyTheCellsThatChanged) {
    TerminalPlatform platform(pty.slave(), pty.slave(), {}, system_clock());
    platform.enter_graphics();
    pty.output();
    Screen screen = menu_like_screen();
    platform.present(screen);
    std::string const first = pty.output();
    EXPECT_TRUE(contains(first, "RUNES - A FUN & INTERESTING GAME"));
    platform.present(screen);
    EXPECT_EQ(pty.output(), "");
    screen.locate(4, 23);
    screen.print_text("T");
    platform.present(screen);
    EXPECT_EQ(pty.output(), "\x1b[4;23H\x1b[35mT") << "the frame's yellow was the last colour";
}

// Width and height are checked each on its own: 80 x 24 is the smallest terminal that plays.
TEST_F(TerminalPlatformTest, TheTerminalMustBe80ColumnsAnd24RowsAtLeast) {
    struct Case {
        int rows;
        int columns;
        bool plays;
        char const* first_cell;  // where the picture's top left cell lands
    };
    for (Case const& c : {
             Case{25, 80, true, "\x1b[1;1H"},
             Case{24, 80, true, "\x1b[1;1H"},
             Case{30, 100, true, "\x1b[3;11H"},
             Case{24, 79, false, ""},
             Case{23, 80, false, ""},
             Case{25, 60, false, ""},
             Case{10, 120, false, ""},
         }) {
        pty.resize(c.rows, c.columns);
        std::string output;
        {
            TerminalPlatform platform(pty.slave(), pty.slave(), {}, system_clock());
            platform.enter_graphics();
            platform.present(menu_like_screen());
            output = pty.output();
        }
        pty.output();
        std::string const size = std::to_string(c.columns) + " x " + std::to_string(c.rows);
        EXPECT_EQ(contains(output, "RUNES - A FUN"), c.plays) << size;
        EXPECT_EQ(contains(output, "q quits"), !c.plays) << size;
        if (c.plays) {
            EXPECT_TRUE(contains(output, c.first_cell)) << size;
        }
        EXPECT_EQ(contains(output, "\x1b[25;"), c.rows >= 25 && c.plays)
            << size << ": a 24-row terminal is written on 24 rows";
    }
}

TEST_F(TerminalPlatformTest, KeysTypedWhileTooSmallAreNotHandedToTheGame) {
    TerminalPlatform platform(pty.slave(), pty.slave(), {}, system_clock());
    platform.enter_graphics();
    platform.present(menu_like_screen());
    pty.type("k");  // before the terminal shrinks: a key for the game
    wait_until_typed_arrives(pty);
    pty.resize(20, 60);
    std::raise(SIGWINCH);
    platform.present(menu_like_screen());
    EXPECT_TRUE(pty.wait_for("runes needs at least 80 x 24; q quits"));
    pty.type("xyz");
    wait_until_typed_arrives(pty);
    pty.resize(30, 100);
    std::raise(SIGWINCH);
    EXPECT_EQ(platform.next_key(), 'k');
    pty.type("m");
    EXPECT_EQ(platform.next_key(), 'm') << "x, y and z were typed at the message";
    std::string const back = pty.output();
    EXPECT_TRUE(contains(back, "\x1b[2J"));
    EXPECT_TRUE(contains(back, "\x1b[6;11H" + std::string(22, ' ') + "\x1b[35mRUNES"))
        << "centred in the larger terminal";
}

TEST_F(TerminalPlatformTest, QOrCtrlCAtTheTooSmallMessageEndsTheGame) {
    for (std::string const key : {"q", "Q", "\x03"}) {
        termios const before = modes_of(pty.slave());
        pty.resize(25, 80);
        {
            TerminalPlatform platform(pty.slave(), pty.slave(), {}, system_clock());
            platform.enter_graphics();
            platform.present(menu_like_screen());
            pty.resize(24, 50);
            std::raise(SIGWINCH);
            platform.present(menu_like_screen());
            EXPECT_TRUE(pty.wait_for("q quits"));
            pty.type("a" + key);
            try {
                platform.next_key();
                ADD_FAILURE() << "next_key returned after " << key;
            } catch (PlatformExit const& exit) {
                EXPECT_EQ(exit.exit_status(), exit_code(ExitStatus::played));
            }
        }
        EXPECT_TRUE(same_modes(before, modes_of(pty.slave())));
        EXPECT_TRUE(contains(pty.output(), "\x1b[?1049l")) << "the screen is given back";
    }
}

TEST_F(TerminalPlatformTest, ContinuingRedrawsTheWholePicture) {
    TerminalPlatform platform(pty.slave(), pty.slave(), {}, system_clock());
    platform.enter_graphics();
    platform.present(menu_like_screen());
    pty.output();
    std::raise(SIGCONT);
    pty.type("x");
    EXPECT_EQ(platform.next_key(), 'x');
    EXPECT_TRUE(pty.wait_for("\x1b[?1049h"));
    EXPECT_TRUE(pty.wait_for("RUNES - A FUN & INTERESTING GAME"));
}

TEST_F(TerminalPlatformTest, AClosedTerminalEndsTheGame) {
    TerminalPlatform platform(pty.slave(), pty.slave(), {}, system_clock());
    platform.enter_graphics();
    pty.close_master();
    try {
        platform.next_key();
        ADD_FAILURE() << "next_key returned";
    } catch (PlatformExit const& exit) {
        EXPECT_EQ(exit.exit_status(), exit_code(ExitStatus::platform_failed));
        EXPECT_STRNE(exit.what(), "");
    }
}

// With a locale that does not say UTF-8, the terminal itself is asked.
TEST_F(TerminalPlatformTest, TheTerminalIsAskedWhetherItSpeaksUtf8) {
    struct Case {
        char const* what;
        std::optional<std::string> answer;
        Encoding encoding;
        char const* frame;  // the bottom line's cell, as the terminal is sent it
    };
    for (Case const& c : {
             Case{"UTF-8", "\x1b[1;2R", Encoding::utf8, "\u28C0"},
             Case{"Latin-1", "\x1b[1;3R", Encoding::single_byte, "_"},
             Case{"no answer", std::nullopt, Encoding::single_byte, "_"},
         }) {
        Answers answers;
        if (c.answer) answers = {{"\x1b[6n", *c.answer}, {"\x1b[c", "\x1b[?62;22c"}};
        pty.answer_requests(answers);
        pty.type("ab");  // typed before the game started, and before the answer
        TerminalTraits traits;
        traits.encoding = Encoding::ask_the_terminal;
        TerminalPlatform platform(pty.slave(), pty.slave(), traits, system_clock());
        platform.enter_graphics();
        EXPECT_EQ(platform.traits().encoding, c.encoding) << c.what;
        platform.present(menu_like_screen());
        std::string const output = pty.output();
        EXPECT_TRUE(contains(output, std::string(k_encoding_question))) << c.what;
        EXPECT_TRUE(contains(output, "\x1b[25;1H\x1b[93m" + std::string(c.frame))) << c.what;
        pty.type("c");
        for (int const key : {'a', 'b', 'c'})
            EXPECT_EQ(platform.next_key(), key) << c.what;
    }
}

// Where the environment does not prove 24-bit colour, the terminal is asked, in every locale,
// and what its answers prove is what it gets; keys typed meanwhile stay keys, and the wait ends
// at the last answer. A terminal that answers nothing keeps what the environment said.
TEST_F(TerminalPlatformTest, TheTerminalIsAskedWhatItShows) {
    struct Case {
        char const* what;
        TerminalEnvironment environment;
        Answers answers;
        ColourDepth colours;
        bool read_back;  // a 24-bit colour was set and read back
    };
    for (Case const& c : {
             Case{"xterm over ssh", {.term = "xterm"}, k_xterm, ColourDepth::truecolour, true},
             Case{"xterm before its name was asked",
                  {.term = "xterm"},
                  k_old_xterm,
                  ColourDepth::truecolour,
                  true},
             Case{"tmux", {.term = "tmux-256color"}, k_tmux, ColourDepth::truecolour, true},
             Case{"tmux as screen", {.term = "screen"}, k_tmux, ColourDepth::truecolour, false},
             Case{"GNU screen", {.term = "screen"}, k_screen, ColourDepth::palette256, false},
             Case{"VTE", {.term = "xterm-256color"}, k_vte, ColourDepth::truecolour, true},
             Case{"mosh", {.term = "xterm-256color"}, k_mosh, ColourDepth::palette256, true},
             Case{"a colour rounded", {.term = "xterm"}, k_rounding, ColourDepth::standard16, true},
             Case{"no answer", {.term = "xterm"}, {}, ColourDepth::standard16, true},
         }) {
        TerminalEnvironment environment = c.environment;
        environment.locale = "C.UTF-8";
        pty.answer_requests(c.answers);
        pty.type("ab");  // typed before the game started, and before the answers
        auto const start = std::chrono::steady_clock::now();
        TerminalPlatform platform(pty.slave(), pty.slave(), *terminal_traits(environment),
                                  system_clock());
        platform.enter_graphics();
        auto const waited = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(platform.traits().colours, c.colours) << c.what;
        std::string const output = pty.output();
        EXPECT_TRUE(contains(output, "\x1b[>q\x1b[>c")) << c.what;
        EXPECT_EQ(contains(output, "\x1b[48;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m"), c.read_back) << c.what;
        EXPECT_LT(output.find("\x1b[>q"), output.find("\x1b[c")) << c.what << ": not the last";
        if (!c.answers.empty()) {
            EXPECT_LT(waited, 400ms) << c.what << ": the wait went on past the last answer";
        }
        pty.type("c");
        for (int const key : {'a', 'b', 'c'})
            EXPECT_EQ(platform.next_key(), key) << c.what;
    }
}

// The environment says it all: nothing is asked, and nothing is waited for.
TEST_F(TerminalPlatformTest, ATerminalWhoseColoursTheEnvironmentProvesIsNotAsked) {
    for (TerminalEnvironment const& environment : {
             TerminalEnvironment{.term = "xterm", .colorterm = "truecolor"},
             TerminalEnvironment{.term = "xterm", .no_color = "1"},
             TerminalEnvironment{.term = "linux"},
             TerminalEnvironment{.term = "xterm", .xterm_version = "XTerm(379)"},
         }) {
        TerminalEnvironment with_locale = environment;
        with_locale.locale = "C.UTF-8";
        pty.answer_requests(k_xterm);
        TerminalPlatform platform(pty.slave(), pty.slave(), *terminal_traits(with_locale),
                                  system_clock());
        platform.enter_graphics();
        EXPECT_FALSE(contains(pty.output(), "\x1b[c")) << *environment.term;
    }
}

// Without a locale, the UTF-8 question goes first in the same write, and one wait serves both.
TEST_F(TerminalPlatformTest, TheUtf8QuestionJoinsTheColourQuestions) {
    pty.answer_requests(k_xterm);
    TerminalPlatform platform(pty.slave(), pty.slave(), *terminal_traits({.term = "xterm"}),
                              system_clock());
    platform.enter_graphics();
    EXPECT_EQ(platform.traits().encoding, Encoding::utf8);
    EXPECT_EQ(platform.traits().colours, ColourDepth::truecolour);
    EXPECT_TRUE(contains(pty.output(), std::string(k_encoding_question) + "\x1b[>q\x1b[>c"));
}

// Over a slow link the answers may come after the game stopped waiting: they are no key press.
TEST_F(TerminalPlatformTest, AnswersThatComeTooLateAreNoKeys) {
    pty.answer_requests({});
    TerminalPlatform platform(pty.slave(), pty.slave(), *terminal_traits({.term = "xterm"}),
                              system_clock());
    platform.enter_graphics();
    std::string late;
    for (auto const& [request, answer] : k_xterm)
        late += answer;
    pty.type(late + "k\x1b[1;2R");
    EXPECT_EQ(platform.next_key(), 'k');
    EXPECT_EQ(platform.next_key(), 0) << "a second position report is a key: Shift+F3";
}

// Nobody reads the terminal, as over a stalled connection: a signal still gets through, and
// the picture it interrupted is drawn whole once the output flows again.
TEST(TerminalPlatformOutput, ABlockedWriteGivesWayToASignal) {
    PseudoTerminal pty(PseudoTerminal::Reading::paused);
    TerminalPlatform platform(pty.slave(), pty.slave(), {}, system_clock());
    platform.enter_graphics();
    Screen busy = menu_like_screen();
    for (int y = 0; y < 350; y += 3)
        draw_line(busy, {0, y}, {639, 349 - y}, 11);
    Screen const plain = menu_like_screen();

    std::atomic<bool> held = false;
    std::atomic<bool> signalled = false;
    std::atomic<bool> given_way = false;
    std::atomic<bool> forced = false;
    pthread_t const player = pthread_self();
    pid_t const player_thread = gettid();
    std::thread watcher([&] {
        held = pty.wait_until_held(player_thread);
        signalled = true;
        pthread_kill(player, SIGWINCH);
        // Should the write not give way, reading again lets the test end (and fail).
        for (int tenths = 0; tenths < 50 && !given_way; ++tenths)
            std::this_thread::sleep_for(100ms);
        forced = !given_way;
        pty.resume_reading();
    });
    for (int page = 0; !signalled; ++page)
        platform.present(page % 2 ? busy : plain);
    given_way = true;
    watcher.join();
    EXPECT_TRUE(held) << "the platform never waited for room";
    EXPECT_FALSE(forced) << "the write kept the signal waiting until the output flowed again";
    pty.type("x");
    EXPECT_EQ(platform.next_key(), 'x');
    EXPECT_TRUE(pty.wait_for("\x1b[2J")) << "the whole picture again";
}

}  // namespace
}  // namespace runes
