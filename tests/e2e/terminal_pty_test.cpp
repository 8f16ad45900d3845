// The real binary in a terminal through a pseudo-terminal: a stuck terminal that every ending
// signal still ends at once, every signal and fault that ends the game giving the terminal back
// first, a journal pipe without a reader, and a fixed clock that draws what the headless run
// draws.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/run_binary.hpp"
#include "e2e/snapshot_reader.hpp"
#include "platform/terminal/terminal_picture.hpp"
#include "support/pseudo_terminal.hpp"
#include "support/terminal_screen.hpp"
#include "text/utf8.hpp"

namespace runes {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using runes::testing::modes_of;
using runes::testing::PseudoTerminal;
using runes::testing::same_modes;

// Starts runes (or another copy of it) in a session of its own with the terminal as its
// controlling terminal; its standard error goes to the file named, or nowhere.
pid_t start_runes(PseudoTerminal const& pty, std::vector<std::string> arguments,
                  std::vector<std::string> environment, std::string const& errors = "/dev/null",
                  std::string const& binary = RUNES_BINARY) {
    arguments.insert(arguments.begin(), binary);
    std::string const terminal = pty.slave_name();
    pid_t const pid = fork();
    if (pid != 0) return pid;
    setsid();
    int const fd = open(terminal.c_str(), O_RDWR);
    if (fd < 0) _exit(126);
    dup2(fd, 0);
    dup2(fd, 1);
    int const error_file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(error_file, 2);
    rlimit const no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    std::vector<char*> argv, envp;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

// The wait status once the process has ended, or nullopt after `patience`.
std::optional<int> ended_within(pid_t pid, std::chrono::milliseconds patience) {
    auto const deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(5ms);
    }
    return std::nullopt;
}

void end_for_good(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

std::vector<std::string> const k_utf8_xterm = {"TERM=xterm", "LANG=C.UTF-8"};
// The same, with AddressSanitizer (in `make sanitize`) leaving the faults to the game: it would
// report them itself and exit rather than end by the signal.
std::vector<std::string> const k_without_sanitizer_faults = {
    "TERM=xterm", "LANG=C.UTF-8", "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0"};

// Nobody reads the terminal, as when a connection stalls: each page the game draws waits for
// room that never comes. Every signal that ends the game must still end it within a second.
TEST(TerminalPty, AStuckTerminalStillEndsAtOnceOnEveryEndingSignal) {
    for (int const signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGSEGV}) {
        PseudoTerminal pty(PseudoTerminal::Reading::paused);
        termios const before = modes_of(pty.slave());
        pid_t const pid = start_runes(pty, {"--terminal"}, k_without_sanitizer_faults);
        // Title, chart, then one-rune readings: far more pages than the terminal can hold.
        std::string keys = "  ";
        for (int reading = 0; reading < 20; ++reading)
            keys += "2  ";
        pty.type(keys);
        bool const held = pty.wait_until_held(pid);
        ASSERT_FALSE(ended_within(pid, 0ms)) << "the game ended by itself";
        if (!held) end_for_good(pid);
        ASSERT_TRUE(held) << strsignal(signal) << ": the game never waited for room";

        kill(pid, signal);
        std::optional<int> const status = ended_within(pid, 1s);
        if (!status) end_for_good(pid);
        ASSERT_TRUE(status) << strsignal(signal) << " did not end the game within a second";
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal)
            << strsignal(signal) << ": wait status " << *status;
        EXPECT_TRUE(same_modes(before, modes_of(pty.slave())))
            << strsignal(signal) << ": the terminal's modes are not as before";
    }
}

// Each signal whose default ends the process, at a key wait: the terminal is given back (its
// modes, its screen, its cursor) and the game ends as the signal ends a process. The faults are
// repaired in their handler, the others in the game's own code.
TEST(TerminalPty, EverySignalThatEndsTheGameGivesTheTerminalBackFirst) {
    std::vector<int> signals = {SIGUSR1, SIGUSR2,   SIGALRM,  SIGVTALRM,    SIGPROF,
                                SIGXCPU, SIGXFSZ,   SIGIO,    SIGPWR,       SIGSYS,
                                SIGTRAP, SIGSTKFLT, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX,
                                SIGSEGV, SIGBUS,    SIGFPE,   SIGILL,       SIGABRT};
    for (int const signal : signals) {
        PseudoTerminal pty;
        termios const before = modes_of(pty.slave());
        pid_t const pid = start_runes(pty, {"--terminal"}, k_without_sanitizer_faults);
        bool const drawn = pty.wait_for("RUNE ORVEX");
        kill(pid, signal);
        std::optional<int> const status = ended_within(pid, 2s);
        if (!status) end_for_good(pid);
        std::string const given_back = pty.output();
        ASSERT_TRUE(drawn) << strsignal(signal) << ": the title never came";
        ASSERT_TRUE(status) << strsignal(signal) << " did not end the game";
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal)
            << strsignal(signal) << ": wait status " << *status;
        EXPECT_TRUE(same_modes(before, modes_of(pty.slave())))
            << strsignal(signal) << ": the terminal's modes are not as before";
        EXPECT_NE(given_back.find("\x1b[?25h\x1b[?1049l"), std::string::npos)
            << strsignal(signal) << ": the screen and the cursor are not given back";
    }
}

// A journal that is a pipe whose reader went away: the line is lost, and that is said once at
// the end (status 1), but the game plays on and gives the terminal back as it was.
TEST(TerminalPty, AJournalPipeWithoutAReaderLosesTheLineNotTheGame) {
    fs::path const dir = fs::temp_directory_path() / ("runes-fifo-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path const journal = dir / "journal";
    ASSERT_EQ(mkfifo(journal.c_str(), 0600), 0);
    {
        // Nobody reads it at all: said at once, before the terminal is taken.
        PseudoTerminal pty;
        pid_t const pid = start_runes(pty, {"--terminal", "--journal", journal.string()},
                                      k_utf8_xterm, (dir / "errors").string());
        std::optional<int> const status = ended_within(pid, 5s);
        if (!status) end_for_good(pid);
        ASSERT_TRUE(status) << "the game waits for a reader of its journal";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << "wait status " << *status;
        EXPECT_EQ(pty.output().find("\x1b[?1049h"), std::string::npos);
    }
    int const reader = open(journal.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    PseudoTerminal pty;
    termios const before = modes_of(pty.slave());
    pid_t const pid = start_runes(pty, {"--terminal", "--journal", journal.string()}, k_utf8_xterm,
                                  (dir / "errors").string());
    bool const drawn = pty.wait_for("RUNE ORVEX");
    close(reader);
    pty.type("  2  ");  // a one-rune reading, written to the journal as it ends
    bool const played_on = pty.wait_for("SELECTION");
    pty.type("7 ");
    std::optional<int> const status = ended_within(pid, 10s);
    if (!status) end_for_good(pid);
    std::ifstream errors(dir / "errors");
    std::string const said((std::istreambuf_iterator<char>(errors)), {});
    fs::remove_all(dir);
    ASSERT_TRUE(drawn) << "the title never came";
    EXPECT_TRUE(played_on) << "the game did not go on after the reading";
    ASSERT_TRUE(status) << "the game did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << "wait status " << *status;
    EXPECT_TRUE(same_modes(before, modes_of(pty.slave())));
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(said.rfind("runes: ", 0), 0u) << said;
}

// Plain runes on a desktop whose window cannot open plays in the terminal, and says why in one
// line once the terminal is given back, never on the game's screen: for a window module that is
// not one, and for a video driver SDL does not have.
TEST(TerminalPty, PlainRunesSaysWhyTheWindowDidNotOpenOnceTheTerminalIsBack) {
    fs::path const dir =
        fs::temp_directory_path() / ("runes-no-window-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(RUNES_BINARY, dir / "runes");
    std::ofstream(dir / "runes-window.so") << "not a module\n";
    struct Case {
        std::string binary;
        std::string setting;
        std::string said;  // how the line begins
    };
    std::vector<Case> cases = {{(dir / "runes").string(), "DISPLAY=:65000",
                                "runes: played in the terminal: cannot load the window platform: " +
                                    (dir / "runes-window.so").string() + ": "}};
    if (fs::exists(fs::path(RUNES_BINARY).parent_path() / "runes-window.so"))
        cases.push_back({RUNES_BINARY, "SDL_VIDEODRIVER=bogus",
                         "runes: played in the terminal: cannot open a window with "
                         "SDL_VIDEODRIVER=bogus: SDL has no such video driver (it has "});
    for (Case const& c : cases) {
        PseudoTerminal pty;
        pid_t const pid = start_runes(pty, {}, {"TERM=xterm", "LANG=C.UTF-8", c.setting},
                                      pty.slave_name(), c.binary);
        bool const drawn = pty.wait_for("RUNE ORVEX");
        pty.type("  7 ");
        std::optional<int> const status = ended_within(pid, 10s);
        if (!status) end_for_good(pid);
        std::string const shown = pty.output();
        ASSERT_TRUE(drawn) << c.setting << ": the title never came";
        ASSERT_TRUE(status) << c.setting << ": the game did not end";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
        std::size_t const given_back = shown.rfind("\x1b[?1049l");
        std::size_t const said = shown.find(c.said);
        ASSERT_NE(said, std::string::npos) << c.setting << ": " << shown.substr(shown.size() / 2);
        EXPECT_GT(said, given_back) << c.setting << ": said on the game's screen";
        EXPECT_EQ(shown.find("runes: "), said) << c.setting;
        EXPECT_EQ(shown.find('\n', said), shown.size() - 1) << c.setting << ": more than one line";
    }
    fs::remove_all(dir);
}

std::string picture_line(TerminalPicture const& picture, int row) {
    std::string line;
    for (int column = 1; column <= k_text_columns; ++column)
        append_utf8(line, picture.at(row, column).character);
    return line;
}

// Feeds the output to the screen until `done` holds for it (at most ten seconds): the encoder
// writes only the cells that changed, so a text need not reach the terminal in one piece.
template <typename Done>
bool fed_until(PseudoTerminal& pty, runes::testing::TerminalScreen& screen, Done done) {
    for (auto const deadline = std::chrono::steady_clock::now() + 10s;;) {
        screen.feed(pty.output());
        if (done()) return true;
        auto const now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        pty.wait_for_more(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now));
    }
}

bool shows(PseudoTerminal& pty, runes::testing::TerminalScreen& screen, std::string const& text) {
    return fed_until(pty, screen, [&] {
        for (int row = 1; row <= k_text_rows; ++row)
            if (screen.line(row).find(text) != std::string::npos) return true;
        return false;
    });
}

class TerminalAndHeadless : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("runes-pty-" + std::to_string(getpid()));
        fs::remove_all(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The rune page the headless platform draws after "  2 " with the clock.
    std::optional<Screen> headless_rune_page(std::string const& clock) {
        fs::create_directories(m_dir);
        runes::testing::run_binary(
            RUNES_BINARY,
            {"--headless", "--keys", "  2 ", "--clock", clock, "--snapshots", "shots"}, m_dir,
            {.directory = m_dir});
        return runes::testing::read_snapshot(m_dir / "shots" / "0005.png");
    }

    fs::path m_dir;
};

// The clock main was given reaches the terminal too: the same keys, the same rune.
TEST_F(TerminalAndHeadless, TheTerminalDrawsTheRuneTheHeadlessRunDrawsWithTheSameClock) {
    for (std::string const clock : {"12:00:30.00", "08:15:07.00"}) {
        std::optional<Screen> const expected = headless_rune_page(clock);
        ASSERT_TRUE(expected) << "no headless rune page for " << clock;
        TerminalPicture const picture = PictureReader(CharacterSet::braille).read(*expected);

        PseudoTerminal pty;
        pid_t const pid = start_runes(pty, {"--terminal", "--clock", clock}, k_utf8_xterm);
        pty.type("  2 ");
        std::string const heading = picture_line(picture, 3).substr(9, 6);
        runes::testing::TerminalScreen shown(25, 80);
        bool const drawn = shows(pty, shown, heading);
        fed_until(pty, shown, [&] {
            for (int row = 1; row <= k_text_rows; ++row)
                if (shown.line(row) != picture_line(picture, row)) return false;
            return true;
        });
        for (int row = 1; drawn && row <= k_text_rows; ++row)
            EXPECT_EQ(shown.line(row), picture_line(picture, row)) << clock << ", row " << row;

        pty.type(" 7");
        EXPECT_TRUE(shows(pty, shown, "Thank you for playing")) << clock;
        pty.type(" ");
        std::optional<int> const status = ended_within(pid, 10s);
        if (!status) end_for_good(pid);
        ASSERT_TRUE(drawn) << "the rune page with '" << heading << "' never came for " << clock;
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    }
}

}  // namespace
}  // namespace runes
