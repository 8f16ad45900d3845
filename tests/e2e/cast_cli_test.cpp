// Whole runs of the binary for the readings outside the game: `runes cast`, `--journal FILE`
// with the game, and `runes journal FILE`.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_binary.hpp"
#include "e2e/snapshot_reader.hpp"
#include "runes/catalogue.hpp"
#include "shell/journal_lines.hpp"
#include "support/scratch_folder.hpp"
#include "support/screen_text.hpp"
#include "text/json.hpp"

namespace runes {
namespace {

namespace fs = std::filesystem;
using runes::testing::lines_of;
using runes::testing::RunResult;
using runes::testing::slurp;
using ::testing::HasSubstr;

// Counts line ends, not lines: "a\nb" gives 1, so a test that asks for 1 also demands that the
// message finishes with its own newline.
std::size_t line_count(std::string const& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

class CommandCli : public runes::testing::ScratchFolderTest {
protected:
    // With the default of -1 the tests read what was printed from the result's `out`. A test that
    // passes a descriptor of its own reads and closes that descriptor itself.
    RunResult run(std::vector<std::string> arguments, int output_fd = -1) {
        return runes::testing::run_binary(RUNES_BINARY, std::move(arguments), scratch(),
                                          {.output_fd = output_fd});
    }
    // A headless game at 30 seconds past noon, its snapshots in `shots`.
    RunResult play(std::string const& keys, std::string const& shots,
                   std::vector<std::string> more = {}) {
        // The fixed clock makes the draws and the time in the journal the same in every play, so
        // two plays can be compared picture by picture. `shots` is a name inside the scratch
        // folder; plays to be compared need different names.
        std::vector<std::string> arguments = {"--headless",  "--keys",      keys,       "--clock",
                                              "12:00:30.00", "--snapshots", path(shots)};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return run(arguments);
    }
    // An empty name gives the scratch folder itself with a trailing slash, which one test uses as
    // a journal path that can never be opened as a file.
    std::string path(std::string const& name) const { return (scratch() / name).string(); }
    std::vector<fs::path> snapshots(std::string const& shots) const {
        std::vector<fs::path> files;
        // A folder that was never created counts as no snapshots; without this test the iterator
        // would throw, and the tests that expect nothing to be drawn could not say so.
        if (fs::exists(scratch() / shots))
            for (fs::directory_entry const& entry : fs::directory_iterator(scratch() / shots))
                files.push_back(entry.path());
        // The iterator gives no particular order. The names are numbers padded with zeros, so
        // sorting them as text puts the pages in the order they were shown.
        std::sort(files.begin(), files.end());
        return files;
    }
};

TEST_F(CommandCli, CastNamesTheGamesFirstDrawsAsWrappedText) {
    RunResult const result = run({"cast", "3", "--clock", "12:00:30.00"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    std::vector<std::string> const lines = lines_of(result.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines[0].starts_with("Three-rune reading, ")) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(" 12:00:30")) << lines[0];
    std::size_t at = 0;
    for (char const* head : {"\nYou Now: rune 12 JERA (Jera), 12.Harvest\n",
                             "\nProblem: rune 10 NAUPIZ (Naupiz), 10.Constraint\n",
                             "\nGoal: rune 5 RAIDO (Raidho), 5.Journey\n"}) {
        // Each search starts where the last head was found, so the heads must come in this order.
        // A head that is missing leaves `at` at npos, and the later searches then fail too.
        at = result.out.find(head, at);
        EXPECT_NE(at, std::string::npos) << head << result.out;
    }
    // Not a terminal: 72 columns.
    for (std::string const& line : lines)
        EXPECT_LE(line.size(), 72u) << line;
    // The upper bound alone would also pass for text wrapped far too early; one line above 60
    // characters shows that the 72 columns are really used.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](std::string const& line) { return line.size() > 60; }));
}

TEST_F(CommandCli, CastAsJsonIsOneObjectThatParses) {
    RunResult const result = run({"cast", "6", "--format=json", "--clock", "12:00:30.00"});
    EXPECT_EQ(result.status, 0);
    ASSERT_EQ(line_count(result.out), 1u);
    std::optional<JsonValue> const value = parse_json(result.out);
    ASSERT_TRUE(value) << result.out;
    EXPECT_EQ(*value->member("kind")->as_string(), "six-rune");
    EXPECT_TRUE(value->member("time")->as_string()->ends_with("T12:00:30"));
    std::vector<int> numbers;
    for (JsonValue const& position : *value->member("positions")->as_array())
        numbers.push_back(position.member("number")->as_int(1, 24).value_or(0));
    // A number that as_int does not give became 0 above, so it shows up here as a mismatch. The
    // first three are the draws of the three-rune reading at the same clock, and 10 comes twice: a
    // reading may repeat a rune.
    EXPECT_EQ(numbers, (std::vector<int>{12, 10, 5, 14, 10, 6}));
    // Index 3 holds rune 14, whose label, chart name and heading are all spelt differently, so a
    // field filled from the wrong name is caught.
    JsonValue const& past = (*value->member("positions")->as_array())[3];
    EXPECT_EQ(*past.member("position")->as_string(), "Past");
    EXPECT_EQ(*past.member("page_label")->as_string(), "PERTHRO");
    EXPECT_EQ(*past.member("chart_name")->as_string(), "Pethro");
    EXPECT_EQ(*past.member("heading")->as_string(), "14.Initiation");
    EXPECT_FALSE(past.member("meaning")->as_string()->empty());
}

TEST_F(CommandCli, CastWrapsToTheTerminalsColumns) {
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test. The
    // other side can be opened only after grantpt and unlockpt.
    int const master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    int const terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    // The fields are rows, columns and two pixel sizes: 50 columns. The size is set before the run
    // starts, so the program finds it whenever it asks.
    winsize const size{24, 50, 0, 0};
    ASSERT_EQ(::ioctl(terminal, TIOCSWINSZ, &size), 0);
    RunResult const result = run({"cast", "6", "--clock", "12:00:30.00"}, terminal);
    ::close(terminal);
    std::string out;
    char buffer[4096];
    // The test's own descriptor of the terminal side is closed by now, so once the waiting output
    // has been read, read fails instead of blocking. The -1 ends the loop just as a 0 would.
    for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(got));
    ::close(master);
    EXPECT_EQ(result.status, 0);
    // The terminal turns each newline into a carriage return and a newline. Left in, the extra
    // character would make a full line of 50 measure 51 and fail the bound below.
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());  // the terminal's newlines
    std::vector<std::string> const lines = lines_of(out);
    // The loop over the lines passes when there are none, so the output must first be shown to be
    // there.
    ASSERT_GT(lines.size(), 20u) << out;
    for (std::string const& line : lines)
        EXPECT_LE(line.size(), 50u) << line;
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](std::string const& line) { return line.size() > 44; }));
}

TEST_F(CommandCli, AHeadlessReadingAppendsOneLineNamingTheRunesOfItsSnapshots) {
    std::string const journal = path("journal");
    // Two blanks leave the title and the chart, 3 picks the reading, and four blanks leave the
    // intro and the three rune pages. The keys run out at the menu, which is status 3.
    RunResult const with = play("  3    ", "with", {"--journal", journal});
    RunResult const without = play("  3    ", "without");
    EXPECT_EQ(with.status, 3);
    EXPECT_EQ(with.err, "");
    std::string const written = slurp(journal);
    ASSERT_EQ(line_count(written), 1u) << written;
    std::optional<JournalEntry> const entry = parse_journal_line(written);
    ASSERT_TRUE(entry) << written;
    EXPECT_EQ(entry->reading.kind, ReadingKind::three_rune);
    EXPECT_TRUE(entry->time.ends_with("T12:00:30"));
    // title, chart, menu, intro, the three rune pages, the menu again
    std::vector<fs::path> const pages = snapshots("with");
    // This has to stop the test when it fails, because the loop below indexes up to pages[6].
    ASSERT_EQ(pages.size(), 8u);
    ASSERT_EQ(entry->reading.rune_numbers.size(), 3u);
    for (std::size_t step = 0; step < 3; ++step) {
        // Counting from 0, the title, chart, menu and intro are pages 0 to 3, so the runes are on
        // pages 4, 5 and 6. The journal's numbers are checked against what the player saw, not
        // against a fixed list.
        std::optional<Screen> const page = runes::testing::read_snapshot(pages[4 + step]);
        ASSERT_TRUE(page);
        RuneRecord const& rune = find_rune(entry->reading.rune_numbers[step]);
        EXPECT_TRUE(runes::testing::text_at(*page, {3, 10}, rune.heading, 14)) << rune.heading;
    }
    // The journal changes nothing of the game.
    std::vector<fs::path> const plain = snapshots("without");
    ASSERT_EQ(plain.size(), pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i)
        EXPECT_EQ(slurp(pages[i]), slurp(plain[i])) << pages[i];
    EXPECT_EQ(with.status, without.status);

    // cast at the same clock appends the same line the game did.
    EXPECT_EQ(run({"cast", "3", "--clock", "12:00:30.00", "--journal", journal}).status, 0);
    std::vector<std::string> const both = lines_of(slurp(journal));
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0], both[1]);
}

TEST_F(CommandCli, AJournalThatCannotBeOpenedIsStatus1AndOneLineBeforeAnythingIsDrawn) {
    std::ofstream(path("plain")) << "a file, not a folder";
    // Two ways to fail at the open: a path that goes through a plain file, and a path that is a
    // folder.
    for (std::string const& journal : {path("plain") + "/journal", path("")}) {
        RunResult const game = play("  3    7 ", "shots", {"--journal", journal});
        EXPECT_EQ(game.status, 1) << journal;
        EXPECT_THAT(game.err, HasSubstr("journal '" + journal + "'"));
        EXPECT_EQ(line_count(game.err), 1u) << game.err;
        EXPECT_TRUE(snapshots("shots").empty());
        RunResult const cast = run({"cast", "--journal", journal});
        EXPECT_EQ(cast.status, 1);
        EXPECT_EQ(cast.out, "") << "the reading was printed although it could not be kept";
        EXPECT_EQ(line_count(cast.err), 1u) << cast.err;
    }
}

TEST_F(CommandCli, AJournalWriteThatFailsIsOneLineAtTheEndAndTheGamePlaysOn) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to fill";
    // /dev/full opens without complaint and refuses every write, so the run gets past the check at
    // the start and fails only when a reading is kept. The keys play two readings, yet one line is
    // expected.
    RunResult const full = play("  3    2  7 ", "full", {"--journal", "/dev/full"});
    RunResult const plain = play("  3    2  7 ", "plain");
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(full.status, 1);
    EXPECT_THAT(full.err, HasSubstr("'/dev/full': No space left on device"));
    EXPECT_EQ(line_count(full.err), 1u) << full.err;
    std::vector<fs::path> const pages = snapshots("full");
    ASSERT_EQ(pages.size(), snapshots("plain").size());
    for (std::size_t i = 0; i < pages.size(); ++i)
        EXPECT_EQ(slurp(pages[i]), slurp(snapshots("plain")[i])) << pages[i];
}

// A journal that is a pipe: nobody reads it at all, or its reader goes away before the reading is
// written. Either is one line and status 1 in every mode, never a wait for ever in the open or
// an end by SIGPIPE without a word.
TEST_F(CommandCli, AJournalPipeWithoutAReaderIsOneLineAndStatus1) {
    std::string const journal = path("journal");
    ASSERT_EQ(::mkfifo(journal.c_str(), 0600), 0);
    std::vector<std::string> const headless = {"--headless",  "--keys",    "  2  7 ", "--snapshots",
                                               path("shots"), "--journal", journal};
    for (std::vector<std::string> const& arguments :
         {headless, std::vector<std::string>{"cast", "--journal", journal}}) {
        // Opening a pipe for writing normally blocks until someone reads it. The ten seconds turn
        // such a wait into a failed test instead of a hang.
        RunResult const result = runes::testing::run_binary(RUNES_BINARY, arguments, scratch(),
                                                            {.allowed = std::chrono::seconds(10)});
        EXPECT_EQ(result.status, 1) << arguments[0];
        EXPECT_EQ(result.err, "runes: cannot open the journal '" + journal +
                                  "': it is a pipe that no program reads\n");
        EXPECT_EQ(result.out, "");
    }
    EXPECT_TRUE(snapshots("shots").empty()) << "the game was drawn without its journal";

    for (std::string const mode : {"headless", "cast"}) {
        // O_NONBLOCK lets the reading end open at once although nobody writes yet. O_CLOEXEC keeps
        // the run from inheriting this end; with a copy of its own the pipe would still have a
        // reader after the test closes it, and the write would not fail.
        int const reader = ::open(journal.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        // cast prints before it writes the journal: its output waits in a full pipe until the
        // reader of the journal has gone.
        int output[2];
        ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
        ::fcntl(output[1], F_SETFL, O_NONBLOCK);
        // Writes until the pipe takes no more. Blocking is then switched back on, because the flag
        // belongs to the open pipe and the run would share it: its print would fail at once
        // instead of waiting.
        while (::write(output[1], std::string(4096, '.').data(), 4096) > 0) {
        }
        ::fcntl(output[1], F_SETFL, 0);
        std::vector<std::string> arguments = {"cast", "--journal", journal};
        if (mode == "headless")
            arguments = {"--headless", "--keys-file", "-", "--journal", journal};
        runes::testing::LiveRun run(RUNES_BINARY, arguments, scratch() / "err",
                                    {.output_fd = output[1]});
        ::close(output[1]);
        // This must hold before the reader is closed. Closed any earlier, the run would find a
        // pipe without a reader and be refused at the open, which is the case tested above.
        EXPECT_TRUE(run.writes_to(journal)) << mode;
        ::close(reader);
        run.send("  2  7 ");
        run.close_keys();
        char buffer[4096];
        // Emptying the pipe lets cast finish printing and go on to the journal, so it has to come
        // before wait(). The loop ends when the run exits, since the test has closed its own
        // writing end.
        while (::read(output[0], buffer, sizeof buffer) > 0) {
        }
        ::close(output[0]);
        EXPECT_EQ(run.wait(), 1) << mode;
        EXPECT_EQ(slurp(scratch() / "err"),
                  "runes: a reading could not be written to the "
                  "journal '" +
                      journal + "': Broken pipe\n")
            << mode;
    }
}

// A journal in a sticky folder that everyone may write, such as /tmp, that is a link another
// user put there: following it would append to whatever file it names. A link of our own there
// is followed.
TEST_F(CommandCli, AJournalLinkThatAnotherUserPutInASharedFolderIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a link that another user owns";
    fs::path const shared = scratch() / "shared";
    fs::path const victim = scratch() / "victim";
    fs::create_directories(shared);
    std::ofstream(victim) << "the victim's own file\n";
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(::chown(shared.c_str(), 4242, 4242), 0);  // a shared folder not ours, as /tmp
    // The run follows the link only if its owner is acceptable; lchown on the next line changes
    // the owner of the link itself, where chown would change the file it points to.
    fs::create_symlink(victim, shared / "journal");
    ASSERT_EQ(::lchown((shared / "journal").c_str(), 4343, 4343), 0);
    std::string const journal = (shared / "journal").string();
    for (RunResult const& result :
         {play("  2  7 ", "shots", {"--journal", journal}), run({"cast", "--journal", journal})}) {
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "runes: cannot open the journal '" + journal +
                                  "': it is a link that another user put in the shared folder '" +
                                  shared.string() + "'; it is not followed\n");
    }
    EXPECT_TRUE(snapshots("shots").empty());
    EXPECT_EQ(slurp(victim), "the victim's own file\n");

    // The run's own user is root here, so owner 0 makes the same link one of our own.
    ASSERT_EQ(::lchown((shared / "journal").c_str(), 0, 0), 0);
    EXPECT_EQ(run({"cast", "--journal", journal}).status, 0);
    // The victim's first line and the one reading appended after it make two, so the file was
    // neither replaced nor cut.
    EXPECT_EQ(line_count(slurp(victim)), 2u) << "our own link was not followed";
}

// cast and journal are filters: a reader of their output that has gone ends them by SIGPIPE
// without a word, as it ends cat; an output that cannot be written at all is one line.
TEST_F(CommandCli, AnOutputThatIsGoneEndsCastAndJournalAsItEndsAFilter) {
    std::string const journal = path("journal");
    // Gives `journal` a reading to print; with nothing to write it would never notice that its
    // output is gone.
    ASSERT_EQ(run({"cast", "3", "--journal", journal}).status, 0);
    for (std::vector<std::string> const& arguments :
         {std::vector<std::string>{"cast", "3"}, std::vector<std::string>{"journal", journal}}) {
        int output[2];
        ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
        ::close(output[0]);
        // The reading end is closed before the run starts, so the very first write meets a broken
        // pipe. An end by a signal is reported as 128 plus its number, as a shell does.
        RunResult const unread = run(arguments, output[1]);
        ::close(output[1]);
        EXPECT_EQ(unread.status, 128 + SIGPIPE) << arguments[0];
        EXPECT_EQ(unread.err, "") << arguments[0];
        RunResult const closed = runes::testing::run_binary(
            RUNES_BINARY, arguments, scratch(), {.output = runes::testing::StandardOutput::closed});
        EXPECT_EQ(closed.status, 1) << arguments[0];
        EXPECT_THAT(closed.err, HasSubstr("Bad file descriptor")) << arguments[0];
        EXPECT_EQ(line_count(closed.err), 1u) << closed.err;
    }
}

TEST_F(CommandCli, JournalListsTheReadingsAndSaysHowManyLinesItSkipped) {
    std::string const journal = path("journal");
    ASSERT_EQ(run({"cast", "3", "--clock", "12:00:30.00", "--journal", journal}).status, 0);
    { std::ofstream(journal, std::ios::app) << "# my own note\n"; }
    ASSERT_EQ(run({"cast", "1", "--clock", "07:00:02.00", "--journal", journal}).status, 0);
    { std::ofstream(journal, std::ios::app) << R"({"kind":"six-rune","time":"20)"; }
    // The file now holds a reading, a note, a reading and a record cut off in the middle without a
    // line end. The last still counts as a line, so two are listed and two skipped.
    RunResult const listed = run({"journal", journal});
    EXPECT_EQ(listed.status, 0);
    std::vector<std::string> const lines = lines_of(listed.out);
    ASSERT_EQ(lines.size(), 2u) << listed.out;
    // The kind is padded to a column: "three-rune" and two blanks take 12 characters, as do
    // "one-rune" and four, so the rune numbers start at the same place.
    EXPECT_TRUE(lines[0].ends_with(" 12:00:30  three-rune  12 Jera, 10 Naupiz, 5 Raidho"))
        << lines[0];
    EXPECT_TRUE(lines[1].ends_with(" 07:00:02  one-rune    1 Fehu")) << lines[1];
    // Skipped lines are reported on standard error and do not change the status, so the list
    // itself can be piped on.
    EXPECT_EQ(listed.err, "runes: skipped 2 lines of '" + journal + "' that are not readings\n");
}

TEST_F(CommandCli, BadArgumentsAreUsageErrorsInOneLine) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        char const* says;
    };
    // Arguments that make no sense are status 2; a well-formed command whose file cannot be read
    // is status 1. `says` is the part of the message that names the culprit.
    std::vector<Case> const cases = {
        {{"cast", "2"}, 2, "'2'"},
        {{"cast", "--format", "yaml"}, 2, "'yaml'"},
        {{"cast", "--clock", "noon"}, 2, "'noon'"},
        {{"cast", "3", "--headless"}, 2, "'--headless'"},
        {{"journal"}, 2, "FILE"},
        {{"journal", "a", "b"}, 2, "'b'"},
        {{"journal", "--all"}, 2, "'--all'"},
        {{"journal", path("missing")}, 1, "No such file"},
        {{"--journal"}, 2, "'--journal'"},
    };
    for (Case const& c : cases) {
        RunResult const result = run(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.says;
        EXPECT_EQ(result.out, "") << c.says;
        EXPECT_THAT(result.err, HasSubstr(c.says));
        EXPECT_TRUE(result.err.starts_with("runes: ")) << result.err;
        EXPECT_EQ(line_count(result.err), 1u) << result.err;
    }
}

}  // namespace
}  // namespace runes
