// Whole runs of the binary through the headless command line: statuses, messages, snapshots.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/run_binary.hpp"
#include "e2e/snapshot_reader.hpp"
#include "support/scratch_folder.hpp"
#include "support/screen_text.hpp"

namespace runes {
namespace {

namespace fs = std::filesystem;
using runes::testing::LiveRun;
using runes::testing::read_rgb;
using runes::testing::read_snapshot;
using runes::testing::RgbPicture;
using runes::testing::run_binary;
using runes::testing::RunResult;
using runes::testing::RunSettings;
using runes::testing::slurp;
using runes::testing::StandardOutput;
using runes::testing::text_at;
using ::testing::HasSubstr;

// Waits, a few seconds at most, for a file to appear.
bool appears(fs::path const& path) {
    // A thousand tries, 10 milliseconds apart: about ten seconds before it gives up. Waiting for
    // the file rather than for a fixed time keeps the tests quick when the run is.
    for (int tries = 0; tries < 1000 && !fs::exists(path); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Looks once more, since the file may have come during the last sleep.
    return fs::exists(path);
}

class HeadlessCli : public runes::testing::ScratchFolderTest {
protected:
    RunResult run(std::vector<std::string> arguments, RunSettings const& settings = {}) {
        return run_binary(RUNES_BINARY, std::move(arguments), scratch(), settings);
    }

    fs::path write_file(std::string const& name, std::string const& text) const {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // when its path is returned. Binary mode leaves "\r\n" in the key scripts as given.
        std::ofstream(scratch() / name, std::ios::binary) << text;
        return scratch() / name;
    }

    // The fixed clock makes the draws repeatable; calling this again writes to the same folder and
    // replaces the pictures of the earlier run.
    RunResult run_headless(std::string const& keys) {
        return run({"--headless", "--keys", keys, "--clock", "12:00:30.00", "--snapshots",
                    snapshots().string()});
    }

    // Only names the folder. The run creates it, which lets tests take a missing folder as proof
    // that nothing was drawn.
    fs::path snapshots() const { return scratch() / "snaps"; }
    fs::path snapshot(int n) const {
        // Room for the longest int: eleven characters with the sign, four of ".png" and the
        // closing null make 16.
        char name[16];
        std::snprintf(name, sizeof name, "%04d.png", n);
        return snapshots() / name;
    }
    // Five digits, so these names never equal the four-digit ones of a short run: 1 gives
    // 00001.png, while the run writes 0001.png.
    static std::string snapshot_name_of(std::size_t n) {
        char name[24];
        std::snprintf(name, sizeof name, "%05zu.png", n);
        return name;
    }
    int snapshot_count() const {
        if (!fs::exists(snapshots())) return 0;
        // Counts every entry, not only pictures. A lock or a temporary file left behind therefore
        // breaks the exact counts in the tests below.
        return static_cast<int>(std::distance(fs::directory_iterator(snapshots()), {}));
    }
    Screen page(int n) const {
        std::optional<Screen> screen = read_snapshot(snapshot(n));
        EXPECT_TRUE(screen) << snapshot(n) << " is not a snapshot of the game";
        // A picture that cannot be read has already failed the test above; the blank screen lets
        // the caller's other checks fail in turn instead of reading an empty optional.
        return screen.value_or(Screen{});
    }
};

TEST_F(HeadlessCli, StartUpShowsTitleChartAndMenuThenEndsWith3WhenKeysRunOut) {
    // A snapshot is taken at each wait for a key. Two blanks give three waits, at the title, the
    // chart and the menu, and the third finds no key left: status 3.
    RunResult const result = run_headless("  ");
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.err, "");
    ASSERT_EQ(snapshot_count(), 3);
    EXPECT_TRUE(text_at(page(1), {7, 32}, "RUNE ORVEX!", 5));
    EXPECT_TRUE(text_at(page(1), {23, 2}, "Press spacebar to continue", 14));
    Screen const chart = page(2);
    // attribute() takes a pixel, x before y, on the 640 x 350 screen, while text_at() takes a text
    // cell, row before column.
    EXPECT_EQ(chart.attribute({35, 12}), 11);
    EXPECT_EQ(chart.attribute({495 + 45, 180 + 56}), 11);
    EXPECT_EQ(chart.attribute({50, 64}), 5);
    EXPECT_TRUE(text_at(chart, {6, 6}, "Fehu", 5));
    EXPECT_TRUE(text_at(chart, {18, 63}, "Opila", 5));
    EXPECT_TRUE(text_at(chart, {23, 2}, "Press spacebar to continue", 14));
    EXPECT_TRUE(text_at(page(3), {4, 23}, "RUNES - A FUN & INTERESTING GAME", 5));
    EXPECT_TRUE(text_at(page(3), {21, 24}, "MAKE YOUR SELECTION HERE -->", 5));
    EXPECT_EQ(page(3).attribute({3, 3}), 14);
}

TEST_F(HeadlessCli, WrongKeyShowsTheInvalidSelectionPageThenTheMenuAgain) {
    // 9 is no choice of the menu and brings up page 4; F1 leaves it again, although the page asks
    // for the spacebar, and the menu is page 5.
    EXPECT_EQ(run_headless("  9<F1>").status, 3);
    ASSERT_EQ(snapshot_count(), 5);
    EXPECT_TRUE(text_at(page(4), {10, 10}, "PLEASE SELECT ONLY 1, 2, 3, 4, 5, 6 OR 7 !", 5));
    EXPECT_TRUE(text_at(page(4), {20, 10}, "Press spacebar to return to MENU", 14));
    EXPECT_TRUE(text_at(page(5), {4, 23}, "RUNES - A FUN & INTERESTING GAME", 5));
}

TEST_F(HeadlessCli, ExitPageKeyEndsWithStatus0AndIgnoresTheRest) {
    // Keys other than the spacebar also turn the pages. Ctrl-C counts as a key like the rest and
    // leaves the exit page, so the 7777 after it is never read and the status is 0 rather than 3.
    RunResult const result = run_headless("<Enter><Esc>7<Ctrl-C>7777");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    ASSERT_EQ(snapshot_count(), 4);
    EXPECT_TRUE(text_at(page(4), {23, 2}, "Press spacebar to EXIT", 14));
}

TEST_F(HeadlessCli, WithoutSnapshotsNothingIsWritten) {
    // The runs get an empty working folder of their own, so a single stray file in it would show.
    fs::path const here = snapshots().parent_path() / "working";
    fs::create_directories(here);
    RunResult const played = run({"--headless", "--keys", "  7 "}, {.directory = here});
    EXPECT_EQ(played.status, 0);
    EXPECT_EQ(played.out + played.err, "");
    // An empty script is valid: the run shows the title, finds no key and ends with 3, not with a
    // usage error.
    EXPECT_EQ(run({"--headless", "--keys="}, {.directory = here}).status, 3);
    EXPECT_TRUE(fs::is_empty(here)) << "the runs wrote into their working folder";
    EXPECT_FALSE(fs::exists(snapshots()));
}

TEST_F(HeadlessCli, UsageErrorsSayWhatInOneLineWithStatus2AndDrawNothing) {
    struct Case {
        std::vector<std::string> arguments;
        std::string says;
    };
    // The folder is named in almost every case, some of them before the argument that is wrong, so
    // its absence afterwards shows that all arguments are checked before anything is created.
    std::vector<Case> const cases = {
        {{"--headless", "--keys", "12<Foo>3", "--snapshots", snapshots().string()}, "'<Foo>'"},
        {{"--headless", "--keys", "<Enter", "--snapshots", snapshots().string()}, "'<Enter'"},
        {{"--headless", "--keys", "1", "--clock", "12:61:00.00", "--snapshots",
          snapshots().string()},
         "'12:61:00.00'"},
        {{"--headless", "--snapshots", snapshots().string()}, "--keys"},
        {{"--frobnicate"}, "'--frobnicate'"},
        {{"--headless", "--keys", "1", "--snapshots", snapshots().string(), "--snapshot-size",
          "1280"},
         "'1280'"},
    };
    for (Case const& c : cases) {
        RunResult const result = run(c.arguments);
        EXPECT_EQ(result.status, 2) << c.says;
        EXPECT_THAT(result.err, HasSubstr(c.says));
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_FALSE(fs::exists(snapshots())) << c.says;
    }
}

TEST_F(HeadlessCli, SnapshotFolderThatCannotBeWrittenFailsWithStatus1) {
    // The command line is correct here and only the disk stands in the way, hence status 1 and not
    // the 2 of a usage error.
    std::ofstream(snapshots()) << "a file where the folder should be";
    RunResult const result = run_headless("  7 ");
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.err, HasSubstr("snapshot"));
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}

TEST_F(HeadlessCli, HelpAndVersionAnswerOnStandardOutput) {
    RunResult const help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_THAT(help.out, HasSubstr("--headless --keys SCRIPT"));
    RunResult const version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_THAT(version.out, ::testing::MatchesRegex("runes [0-9]+\\.[0-9]+\\.[0-9]+\n"));
}

TEST_F(HeadlessCli, SnapshotSizeShowsEveryPageAsAWindowOfThatSize) {
    ASSERT_EQ(run_headless("  ").status, 3);
    std::vector<RgbPicture> screens;
    // The pictures are read into memory first, because the next run uses the same folder and they
    // are removed before it.
    for (int n = 1; n <= 3; ++n)
        screens.push_back(read_rgb(snapshot(n)));
    fs::remove_all(snapshots());
    // Twice the size with square pixels: every pixel of the screen as a 2 x 2 block.
    ASSERT_EQ(run({"--headless", "--keys", "  ", "--clock", "12:00:30.00", "--snapshots",
                   snapshots().string(), "--snapshot-size", "1280x700", "--square-pixels"})
                  .status,
              3);
    ASSERT_EQ(snapshot_count(), 3);
    for (int n = 1; n <= 3; ++n) {
        RgbPicture const big = read_rgb(snapshot(n));
        ASSERT_EQ(big.width, 1280);
        ASSERT_EQ(big.height, 700);
        // The differences are summed and checked once; an expectation for each of the 896,000
        // pixels would bury the report.
        int differing = 0;
        for (int y = 0; y < 700; ++y)
            for (int x = 0; x < 1280; ++x)
                differing += big.at(x, y) != screens[n - 1].at(x / 2, y / 2);
        EXPECT_EQ(differing, 0) << "snapshot " << n;
    }
    // An odd size in the 4:3 shape: letterboxed, the bars black, the background light grey.
    fs::remove_all(snapshots());
    ASSERT_EQ(run({"--headless", "--keys", "", "--snapshots", snapshots().string(),
                   "--snapshot-size=1001x777"})
                  .status,
              3);
    RgbPicture const odd = read_rgb(snapshot(1));
    ASSERT_EQ(odd.width, 1001);
    ASSERT_EQ(odd.height, 777);
    std::array<std::uint8_t, 3> const black{0, 0, 0};
    std::array<std::uint8_t, 3> const grey{0xAA, 0xAA, 0xAA};
    // At the full width of 1001, a 4:3 picture is about 750 rows high. That leaves 27 rows: 13
    // black ones above, 0 to 12, and 14 below, 763 to 776. The four points test both sides of each
    // edge, and columns 0 and 1000 show that there are no bars at the sides.
    EXPECT_EQ(odd.at(500, 12), black);
    EXPECT_EQ(odd.at(0, 13), grey);
    EXPECT_EQ(odd.at(1000, 762), grey);
    EXPECT_EQ(odd.at(500, 763), black);
}

// A copy of the program on its own, as installed without the runes-window package.
TEST_F(HeadlessCli, WithoutTheWindowModuleTheWindowSaysSoAndTheRestPlays) {
    // A folder that holds nothing but the copy, so that no window module can lie beside it.
    fs::path const alone = scratch() / "alone" / "runes";
    fs::create_directories(alone.parent_path());
    fs::copy_file(RUNES_BINARY, alone);
    RunResult const window = run_binary(alone.string(), {"--window"}, scratch());
    EXPECT_EQ(window.status, 1);
    EXPECT_EQ(window.err, "runes: this installation has no window platform\n");
    // No platform named, no window and no terminal (standard input is /dev/null): the terminal
    // was the next choice, and says what it lacks.
    RunResult const automatic =
        run_binary(alone.string(), {}, scratch(), {.environment = {"TERM=xterm"}});
    EXPECT_EQ(automatic.status, 1);
    EXPECT_THAT(automatic.err, HasSubstr("no display or terminal to play on"));
    // Without TERM (ssh -T, a service) the pages go out as plain lines: the end of input at the
    // title page ends the game with a second line.
    RunResult const plain = run_binary(alone.string(), {"--clock", "12:00:30.00"}, scratch(),
                                       {.environment = {"TERM"}, .input = "\n\n7\n"});
    // Each line typed is one key: two empty lines leave the title and the chart, and 7 opens the
    // exit page. The input ends there, which leaves the page like a key would, so the status is 0.
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.err,
              "runes: plain text mode (--text): TERM is not set, so no picture can be drawn; each "
              "line typed is one key\n");
    EXPECT_THAT(plain.out, HasSubstr("\nPress spacebar to EXIT\n"));
    // The headless mode needs neither window nor terminal, so it must play in full from the lone
    // copy.
    EXPECT_EQ(run_binary(alone.string(), {"--headless", "--keys", "  7 "}, scratch()).status, 0);
}

TEST_F(HeadlessCli, ThreeRuneReadingDrawsFromTheGivenClockAndFillsStepByStep) {
    // title, chart, menu, intro page, three rune pages, the menu again
    EXPECT_EQ(run_headless("  3    ").status, 3);
    ASSERT_EQ(snapshot_count(), 8);
    EXPECT_TRUE(text_at(page(4), {18, 59}, "YOU NOW", 5));
    char const* const headings[] = {"12.", "10.", "5."};  // the first draws at 30 seconds
    for (int step = 1; step <= 3; ++step) {
        // Pages are numbered from 1 and the intro is page 4, so the three steps are pages 5, 6 and
        // 7.
        Screen const screen = page(4 + step);
        EXPECT_TRUE(text_at(screen, {3, 10}, headings[step - 1], 14)) << step;
        // One pixel in each of three places 80 apart, filled from right to left: x = 511 from the
        // first step, 431 from the second and 351 only at the third. A 0 shows a place still
        // empty.
        EXPECT_EQ(screen.attribute({511, 236}), 5) << step;
        EXPECT_EQ(screen.attribute({431, 236}), step >= 2 ? 5 : 0) << step;
        EXPECT_EQ(screen.attribute({351, 236}), step == 3 ? 5 : 0) << step;
    }
    EXPECT_TRUE(text_at(page(8), {4, 23}, "RUNES - A FUN & INTERESTING GAME", 5));
}

// The message of a failed run: one line of printable ASCII, of a length a terminal shows whole.
void expect_one_printable_line(std::string const& err, std::string const& what) {
    // Stops the helper here when there is no message, because back() and end() - 1 below need at
    // least one character. The calling test goes on.
    ASSERT_FALSE(err.empty()) << what;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << what << ": " << err;
    EXPECT_EQ(err.back(), '\n') << what;
    EXPECT_TRUE(err.starts_with("runes: ")) << what;
    EXPECT_LE(err.size(), 300u) << what;
    // The closing newline is left out of the range. Bytes from 128 up fail whether char is signed
    // or not: as negative numbers they are below 32, otherwise they are not below 127.
    EXPECT_TRUE(std::all_of(err.begin(), err.end() - 1, [](char c) { return c >= 32 && c < 127; }))
        << what << ": " << err;
}

TEST_F(HeadlessCli, HostileArgumentsAndScriptsGetOnePrintableLineAndTheirStatus) {
    // With the two dashes and the closing null this makes 131,072 bytes, the longest single
    // argument that Linux accepts with pages of 4 KiB. The message must shorten it to stay within
    // the 300 bytes of the helper.
    std::string const long_option = "--" + std::string(131'069, 'a');
    fs::path const bad_file = write_file("bad.txt", "  3\n  \x1b]0;pwned\x07\n");
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string says;
    };
    // Control characters must come back spelt out, such as \x1b, so that a message cannot steer
    // the terminal that shows it. A newline inside --keys is an error, at column 3 after "12",
    // though a key file may have line ends.
    std::vector<Case> const cases = {
        {{"--bo\x1b[31mgus\nline2"}, 2, "unknown option '--bo\\x1b[31mgus\\nline2'"},
        {{long_option}, 2, "unknown option '--aaaa"},
        {{"--headless", "--keys", "<\x1b]0;pwned\x07>"}, 2, "'<\\x1b]0;pwned\\x07>'"},
        {{"--headless", "--keys", "12\n3"}, 2, "column 3: character code 10"},
        {{"--headless", "--keys", "ab<" + std::string(100'000, 'x')}, 2, "unclosed key name '<xxx"},
        {{"--headless", "--keys", "1", "--clock", "\x1b[2J"}, 2, "not '\\x1b[2J'"},
        {{"--scale", "9\r"}, 2, "not '9\\r'"},
        {{"--headless", "--keys", "1", "--keys", "2"}, 2, "'--keys' is given twice"},
        {{"--headless", "--keys-file", "no\x1b[2Jfile"}, 2, "'no\\x1b[2Jfile': No such file"},
        {{"--headless", "--keys-file", bad_file.string()},
         2,
         "line 2, column 3: character code 27"},
        {{"--headless", "--keys", "1", "--snapshots",
          "bad.txt/\xff\x1b[2J" + std::string(200, 'd')},
         1,
         "snapshot folder 'bad.txt/\\xff\\x1b[2Jddd"},
    };
    for (Case const& c : cases) {
        // Runs in the folder of bad.txt, because the last case names it without a path: a snapshot
        // folder below a plain file cannot be made, and that is status 1.
        RunResult const result = run(c.arguments, {.directory = bad_file.parent_path()});
        std::string const what = c.says;
        EXPECT_EQ(result.status, c.status) << what;
        EXPECT_THAT(result.err, HasSubstr(c.says));
        expect_one_printable_line(result.err, what);
    }
}

TEST_F(HeadlessCli, HelpAndVersionThatCannotBeWrittenEndWithStatus1) {
    // The first output opens but refuses what is written, the second is not open at all. Both must
    // end alike, since a script that reads the version would otherwise take silence for success.
    for (StandardOutput const output : {StandardOutput::full_device, StandardOutput::closed}) {
        for (char const* option : {"--help", "--version"}) {
            RunResult const result = run({option}, {.output = output});
            EXPECT_EQ(result.status, 1) << option;
            EXPECT_THAT(result.err, HasSubstr("cannot write to standard output")) << option;
            expect_one_printable_line(result.err, option);
        }
    }
}

// A picture cut short by a full disk never appears: neither under its own name nor as the
// temporary file it was being written to.
TEST_F(HeadlessCli, SnapshotThatCannotBeWrittenLeavesNoPartOfItBehind) {
    // Going over the limit sends SIGXFSZ, and the write returns "File too large" only if that
    // signal does not end the process. Here the run lives on to report it; a later test has the
    // signal end the run.
    RunResult const result =
        run({"--headless", "--keys", "  7 ", "--snapshots", snapshots().string()},
            {.file_size_limit = 1000});  // less than the title's picture
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.err, HasSubstr("cannot write snapshot 0001.png in"));
    EXPECT_THAT(result.err, HasSubstr("File too large"));
    expect_one_printable_line(result.err, "a write that fails");
    EXPECT_EQ(snapshot_count(), 0) << "a partial picture or a temporary file stayed";
}

TEST_F(HeadlessCli, AReusedSnapshotFolderHoldsThisRunsPicturesOnlyAndFollowsNoLink) {
    fs::create_directories(snapshots());
    fs::path const target = write_file("precious.txt", "keep me");
    // The link has the name of the first picture. Writing through it would overwrite precious.txt,
    // so the run has to replace the link itself.
    fs::create_symlink(target, snapshot(1));
    std::ofstream(snapshot(9)) << "a picture of an earlier, longer run";
    std::ofstream(snapshots() / "notes.txt") << "not a picture";
    // Numbers that no run writes: it counts its waits from 1.
    std::ofstream(snapshot(0)) << "not one of ours";
    std::ofstream(snapshots() / "00000.png") << "not one of ours";
    EXPECT_EQ(run_headless("  ").status, 3);
    std::vector<std::string> names;
    for (fs::directory_entry const& entry : fs::directory_iterator(snapshots()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // Number 9 is gone although this run wrote only 1 to 3, and the files that no run could have
    // written stay. "0000.png" sorts before "00000.png" because a dot comes before a digit.
    EXPECT_EQ(names, (std::vector<std::string>{"0000.png", "00000.png", "0001.png", "0002.png",
                                               "0003.png", "notes.txt"}));
    EXPECT_FALSE(fs::is_symlink(snapshot(1)));
    EXPECT_TRUE(text_at(page(1), {7, 32}, "RUNE ORVEX!", 5));
    EXPECT_EQ(slurp(target), "keep me");
}

// The same keys from --keys, from a file with line ends, and from standard input as a file or a
// pipe: the same pages, under the same names (a pipe's names only widen past 9,999 pictures).
TEST_F(HeadlessCli, AKeyFileOrStandardInputPlaysAsTheSameKeysOnTheCommandLine) {
    ASSERT_EQ(run_headless("  3    ").status, 3);
    ASSERT_EQ(snapshot_count(), 8);
    // Kept in memory, because each run below clears the folder and writes the same names again.
    std::string const last_page = slurp(snapshot(8));
    // Line ends are no keys, but blanks are: two and the 3, then two and <Space>, then one more.
    // That makes the same seven keys as "  3    " above.
    fs::path const file = write_file("keys.txt", "  3\r\n\n  <Space>\n ");
    std::vector<std::string> const headless = {"--headless", "--clock", "12:00:30.00",
                                               "--snapshots", snapshots().string()};
    struct Case {
        char const* how;
        std::string argument;
        RunSettings settings;
        std::string last_name;
    };
    // The same script reaches the program in three ways: by its path, as a file on standard input
    // and through a pipe.
    for (Case const& c : {Case{"file", file.string(), {}, "0008.png"},
                          {"input file", "-", {.input_file = file}, "0008.png"},
                          {"pipe", "-", {.input = slurp(file)}, "0008.png"}}) {
        std::vector<std::string> arguments = headless;
        arguments.insert(arguments.end(), {"--keys-file", c.argument});
        RunResult const result = run(arguments, c.settings);
        EXPECT_EQ(result.status, 3) << c.how << ": " << result.err;
        EXPECT_EQ(snapshot_count(), 8) << c.how;
        // Compared inside EXPECT_TRUE so that a failure prints the name and not two whole
        // pictures.
        EXPECT_TRUE(slurp(snapshots() / c.last_name) == last_page) << c.how << ": " << c.last_name;
    }
}

// A mistake in a file is found before anything is drawn; a pipe's is found when it is reached.
TEST_F(HeadlessCli, AMistakeInAKeyFileNamesItsLineAndColumn) {
    std::string const script = "  \n 1\n<Foo>";
    fs::path const file = write_file("keys.txt", script);
    RunResult const from_file =
        run({"--headless", "--keys-file", "keys.txt", "--snapshots", snapshots().string()},
            {.directory = file.parent_path()});
    // The whole file is checked before the start, so the mistake on the third line keeps even the
    // snapshot folder from being made.
    EXPECT_EQ(from_file.status, 2);
    EXPECT_THAT(from_file.err,
                HasSubstr("key file 'keys.txt', line 3, column 1: unknown key name '<Foo>'"));
    EXPECT_FALSE(fs::exists(snapshots()));
    RunResult const from_pipe = run(
        {"--headless", "--keys-file", "-", "--snapshots", snapshots().string()}, {.input = script});
    EXPECT_EQ(from_pipe.status, 2);
    EXPECT_THAT(from_pipe.err, HasSubstr("standard input, line 3, column 1: unknown key name"));
    expect_one_printable_line(from_pipe.err, "from a pipe");
    // Through a pipe the four keys before <Foo>, three blanks and a 1, are played first. The run
    // therefore waits five times and leaves five pictures before it meets the mistake.
    EXPECT_EQ(snapshot_count(), 5) << "title, chart, menu, how to play, its second page";
}

// Two runs cannot share the numbered names: the second is refused at once, and the first goes on
// to write its pictures whole.
TEST_F(HeadlessCli, ARunIntoAFolderThatALiveRunWritesIsRefusedAndLeavesItWhole) {
    std::vector<std::string> const arguments = {"--headless",        "--keys-file", "-",
                                                "--clock",           "12:00:30.00", "--snapshots",
                                                snapshots().string()};
    // The keys come from a pipe that is still empty, so this run stays at its title and holds the
    // folder until the test sends something.
    LiveRun first(RUNES_BINARY, arguments, scratch() / "first.err");
    ASSERT_TRUE(appears(snapshot(1))) << "the first run never showed its title";
    // Repeated because a refused run must not take the lock or the pictures away as it ends. If it
    // did, the next attempt would get in or the title would be missing.
    for (int attempt = 0; attempt < 6; ++attempt) {
        RunResult const second = run_headless("  3    ");
        EXPECT_EQ(second.status, 1);
        EXPECT_EQ(second.err, "runes: the snapshot folder '" + snapshots().string() +
                                  "' is in use by another run (process " +
                                  std::to_string(first.pid()) +
                                  "); give each run a folder of its own\n");
        EXPECT_TRUE(text_at(page(1), {7, 32}, "RUNE ORVEX!", 5)) << "the title went";
    }
    first.send("  3    ");
    first.close_keys();
    EXPECT_EQ(first.wait(), 3);
    EXPECT_EQ(slurp(scratch() / "first.err"), "");
    // Eight pages and nothing else: the lock went with the run.
    ASSERT_EQ(snapshot_count(), 8);
    EXPECT_TRUE(text_at(page(1), {7, 32}, "RUNE ORVEX!", 5));
    EXPECT_TRUE(text_at(page(5), {3, 10}, "12.", 14));
    EXPECT_TRUE(text_at(page(8), {4, 23}, "RUNES - A FUN & INTERESTING GAME", 5));
    // Once it has ended, the folder is free.
    EXPECT_EQ(run_headless("  ").status, 3);
    // The folder held eight pictures, so three means that the new run was let in and cleared the
    // old ones.
    EXPECT_EQ(snapshot_count(), 3);
}

// Another program clears the folder at the same moment as the run starts: whichever removes a
// picture first, the run goes on.
TEST_F(HeadlessCli, PicturesRemovedWhileTheRunClearsTheFolderAreNoFault) {
    fs::create_directories(snapshots());
    // So many files that clearing them takes long enough for the thread and the run to meet. Their
    // five-digit names keep the thread from removing a picture that the run has just written.
    constexpr std::size_t k_pictures = 30'000;
    for (std::size_t n = 1; n <= k_pictures; ++n)
        std::ofstream(snapshots() / snapshot_name_of(n));
    std::atomic<bool> started{false};
    std::thread other([&] {
        started = true;
        // Goes down from the highest number and stops at 0, so the unsigned counter never wraps.
        // The result of unlink is ignored, as the run may have removed the file first.
        for (std::size_t n = k_pictures; n >= 1; --n)
            ::unlink((snapshots() / snapshot_name_of(n)).c_str());
    });
    // Holds the run back until the thread is going; otherwise the program might clear the folder
    // before the thread has begun.
    while (!started) {
    }
    RunResult const result = run_headless("  ");
    // Joined before anything is checked, so the folder is at rest when its entries are counted.
    other.join();
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(snapshot_count(), 3);
}

// A run ended by a signal takes its unfinished picture and its lock with it: under a file size
// limit the write of the chart ends it with SIGXFSZ; SIGTERM ends it as it waits for a key.
TEST_F(HeadlessCli, ARunEndedByASignalLeavesOnlyItsWholePictures) {
    std::vector<std::string> const arguments = {"--headless",        "--keys-file", "-",
                                                "--clock",           "12:00:30.00", "--snapshots",
                                                snapshots().string()};
    {
        LiveRun limited(RUNES_BINARY, arguments, scratch() / "err",
                        {.file_size_limit = 3000});  // more than the title, not the chart
        limited.send("  ");
        limited.close_keys();
        // The signal is reported as 128 plus its number: the run must still end by SIGXFSZ after
        // tidying up, not with an ordinary status of its own.
        EXPECT_EQ(limited.wait(), 128 + SIGXFSZ);
    }
    ASSERT_EQ(snapshot_count(), 1) << "an unfinished picture or the lock stayed";
    EXPECT_TRUE(text_at(page(1), {7, 32}, "RUNE ORVEX!", 5));
    // Starts in the same folder, so a lock left by the run before would have it refused.
    LiveRun waiting(RUNES_BINARY, arguments, scratch() / "err");
    ASSERT_TRUE(appears(snapshot(1)));
    waiting.send(" ");
    // The run before never finished its chart, so this file can only come from the waiting run.
    // SIGTERM is sent once the chart is there and no further key is on its way.
    ASSERT_TRUE(appears(snapshot(2)));
    ::kill(waiting.pid(), SIGTERM);
    EXPECT_EQ(waiting.wait(), 128 + SIGTERM);
    EXPECT_EQ(snapshot_count(), 2) << "an unfinished picture or the lock stayed";
}

// A folder in a sticky folder that everyone may write, such as /tmp, that is a link another
// user put there: following it would replace the pictures wherever it points.
TEST_F(HeadlessCli, ALinkThatAnotherUserPutInASharedFolderIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a link that another user owns";
    fs::path const shared = scratch() / "shared";
    fs::path const victim = scratch() / "victim";
    fs::create_directories(shared);
    fs::create_directories(victim);
    // Uses the very name of a run's first picture, so following the link would replace this file.
    std::ofstream(victim / "0001.png") << "the victim's own picture";
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(::chown(shared.c_str(), 4242, 4242), 0);  // a shared folder not ours, as /tmp
    fs::create_directory_symlink(victim, shared / "shots");
    // The link belongs neither to the user of the run nor to the owner of the shared folder.
    // lchown changes the link itself and leaves the victim's folder as it is.
    ASSERT_EQ(::lchown((shared / "shots").c_str(), 4343, 4343), 0);
    RunResult const result =
        run({"--headless", "--keys", "  ", "--snapshots", (shared / "shots").string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.err, HasSubstr("is a link that another user put in the shared folder"));
    expect_one_printable_line(result.err, "a planted link");
    EXPECT_EQ(slurp(victim / "0001.png"), "the victim's own picture");
    // Still one entry: no lock, temporary file or further picture was put behind the link before
    // the run was refused.
    EXPECT_EQ(std::distance(fs::directory_iterator(victim), {}), 1);
}

}  // namespace
}  // namespace runes
