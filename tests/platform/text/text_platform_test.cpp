/*
 * Runs the text mode without a terminal: scripted bytes enter through a fake TextStreams,
 * TextPlatform turns them into keys for the game, and the pages written, the exit status and the
 * closing message are compared. The time of day is fixed, so the same keys give the same pages.
 * What the streams saw is kept in a record outside them, because they are moved into the platform,
 * out of the test's reach. The page writer and the choice of text mode are also tested directly,
 * without a game.
 */
#include "platform/text/text_platform.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "display/screen.hpp"
#include "platform/posix/system_clock.hpp"
#include "shell/play.hpp"

namespace runes {
namespace {

using ::testing::HasSubstr;

// Binary mode keeps line ends as they are in the file. A file that cannot be opened gives an empty
// string, not an error.
std::string file_text(char const* path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Standard input as one string, read in pieces of `piece` bytes; standard output kept.
struct StreamsSeen {
    std::string written;
    int reads = 0;
};

// Keeps a reference to the StreamsSeen, which must therefore outlive the streams and the platform
// that owns them.
class FakeStreams final : public TextStreams {
public:
    // The small default piece makes lines straddle reads: ten bytes arrive as seven and then
    // three, so the platform has to join them.
    FakeStreams(std::string input, StreamsSeen& seen, std::size_t piece = 7)
        : m_input(std::move(input)), m_seen(seen), m_piece(piece) {}

    Outcome read(std::string& bytes, int timeout_ms) override {
        ++m_seen.reads;
        if (m_at == m_input.size()) {
            if (!m_ends) {  // input that never ends: the time passes
                // Sleeps at most 20 ms of the time allowed, so the caller gets control back often;
                // without the sleep it would spin until its limit.
                std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeout_ms, 20)));
                return Outcome::nothing_yet;
            }
            return Outcome::ended;
        }
        bytes += m_input.substr(m_at, m_piece);
        // Held at the size of the input, because the check for its end above tests for equality.
        m_at = std::min(m_input.size(), m_at + m_piece);
        return Outcome::bytes;
    }
    void write(std::string_view text) override { m_seen.written += text; }
    void never_end() { m_ends = false; }

private:
    std::string m_input;
    StreamsSeen& m_seen;
    std::size_t m_piece;
    std::size_t m_at = 0;
    bool m_ends = true;
};

// The runes drawn depend on this time; the transcript's own test draws with the same 12, 0, 30, 0.
// Changing it here alone would part the two.
Clock fixed_clock() {
    return system_clock(TimeOfDay{12, 0, 30, 0});
}

// The callable moves `input` into the streams, so it is good for one call. never_end has to come
// before the streams are handed to the platform.
GameEnd play_lines(std::string input, StreamsSeen& seen, bool ends = true,
                   std::optional<IdleExit> idle_exit = std::nullopt) {
    return play([&] {
        auto streams = std::make_unique<FakeStreams>(std::move(input), seen);
        if (!ends) streams->never_end();
        return std::make_unique<TextPlatform>(std::move(streams), fixed_clock(), idle_exit);
    });
}

TEST(TextPlatform, AWholeGameWritesTheReferenceTranscriptInPrintableAsciiAlone) {
    StreamsSeen seen;
    GameEnd const end = play_lines(file_text(RUNES_TEXT_KEYS), seen);
    EXPECT_EQ(end.status, 0) << end.message;
    EXPECT_EQ(seen.written, file_text(RUNES_TEXT_TRANSCRIPT))
        << "the pages as they are read now are not the reviewed transcript";
    // The cast through unsigned char makes a byte above 127 print as its positive value.
    for (char const byte : seen.written)
        ASSERT_TRUE(byte == '\n' || (byte >= ' ' && byte <= '~'))
            << "byte " << static_cast<int>(static_cast<unsigned char>(byte));
}

TEST(TextPlatform, TheEndOfInputEndsTheGameWellOnlyOnTheExitPage) {
    struct Case {
        char const* input;
        int status;
        char const* last_line;  // of the output
    };
    // Two empty lines pass the opening pages and 7 chooses the exit. Without the 7 the input ends
    // on the menu, which gives status 1 and the message.
    Case const cases[] = {
        {"\n\n7\n", 0, "Press spacebar to EXIT"},  // the exit page's key never came
        {"\n\n7", 0, "Press spacebar to EXIT"},    // nor the line end of the menu's 7: it counts
        {"\n\n", 1, "MAKE YOUR SELECTION HERE -->"},
        {"", 1, "Press spacebar to continue"},
    };
    for (Case const& c : cases) {
        StreamsSeen seen;
        GameEnd const end = play_lines(c.input, seen);
        EXPECT_EQ(end.status, c.status) << c.input;
        EXPECT_EQ(end.message, c.status == 0
                                   ? ""
                                   : "standard input ended before the exit page; the game ends");
        EXPECT_TRUE(seen.written.ends_with(std::string(c.last_line) + "\n")) << seen.written;
    }
}

TEST(TextPlatform, APageShownAgainUnchangedWritesNothingAndTheNextOneComesAfterABlankLine) {
    StreamsSeen seen;
    TextPlatform platform(std::make_unique<FakeStreams>("", seen), fixed_clock());
    Screen screen;
    screen.set_mode();
    screen.set_colour(5, 7);
    screen.locate(4, 23);
    screen.print_text("RUNES - A FUN & INTERESTING GAME");
    platform.present(screen);
    platform.present(screen);
    EXPECT_EQ(seen.written, "RUNES - A FUN & INTERESTING GAME\n");
    // The text is added to the same screen, so the whole page is written again behind a blank
    // line. Rows 4 and 23 come out as neighbours: the empty rows between them are left out.
    screen.set_colour(14, 7);
    screen.locate(23, 2);
    screen.print_text("Press spacebar to continue");
    platform.present(screen);
    EXPECT_EQ(seen.written,
              "RUNES - A FUN & INTERESTING GAME\n"
              "\n"
              "RUNES - A FUN & INTERESTING GAME\n"
              "Press spacebar to continue\n");
}

TEST(TextPlatform, NoLineForTheIdleExitsTimeEndsTheGameInOneLine) {
    StreamsSeen seen;
    auto const started = std::chrono::steady_clock::now();
    // The input must not end here, or its end would finish the game before the idle time does.
    GameEnd const end = play_lines("\n", seen, false, IdleExit{1});  // 0.01 minutes: 0.6 s
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.message, "no key for 0.01 minutes: the game ended (--idle-exit 0.01)");
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(600));
    EXPECT_THAT(seen.written, HasSubstr("Left to Right, Top to Bottom"));  // the chart waited
}

TEST(TextPlatform, TextModeIsChosenWhereTheTerminalCannotShowThePicture) {
    struct Case {
        std::optional<std::string> term;
        bool inside_emacs;
        bool input_is_terminal;
        bool output_is_terminal;
        std::optional<std::string> why;
    };
    std::optional<std::string> const none;
    // The order of the reasons shows where several apply: Emacs' shell is named before TERM=dumb,
    // and an unset TERM before output that is no terminal. Redirected output chooses text mode
    // only while the input is a terminal.
    Case const cases[] = {
        {"dumb", true, true, true, "Emacs' shell (INSIDE_EMACS, TERM=dumb) shows no picture"},
        {none, false, false, false, "TERM is not set, so no picture can be drawn"},  // ssh -T
        {"", false, true, true, "TERM is not set, so no picture can be drawn"},
        {"dumb", false, true, true, "TERM=dumb cannot draw the picture"},
        {"xterm", false, true, false, "standard output is no terminal"},
        {"xterm", true, true, true, none},  // Emacs' own terminal emulators draw
        {"xterm-256color", false, true, true, none},
        {"xterm", false, false, true, none},   // keys from a pipe: --text or --keys-file say so
        {"xterm", false, false, false, none},
    };
    for (Case const& c : cases)
        EXPECT_EQ(why_text_mode({c.term, c.inside_emacs, c.input_is_terminal,
                                 c.output_is_terminal}),
                  c.why)
            << c.term.value_or("(unset)") << c.inside_emacs << c.input_is_terminal
            << c.output_is_terminal;
    EXPECT_EQ(text_mode_chosen("TERM=dumb cannot draw the picture"),
              "plain text mode (--text): TERM=dumb cannot draw the picture; each line typed is "
              "one key");
}

}  // namespace
}  // namespace runes
