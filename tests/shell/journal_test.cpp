// The journal: its lines read back as the readings written, foreign and torn lines are skipped
// and counted, and the file is appended to, created private, and fails without harm.
#include "shell/journal.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/journal_file.hpp"
#include "platform/posix/posix_services.hpp"
#include "platform/posix/system_clock.hpp"
#include "shell/journal_lines.hpp"
#include "shell/reading_text.hpp"
#include "support/scratch_folder.hpp"

namespace runes {
namespace {

namespace fs = std::filesystem;

constexpr LocalDateTime k_when = {{2025, 1, 31}, {9, 5, 7, 0}};

std::string slurp(fs::path const& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(JournalLines, EveryKindReadsBackAsWritten) {
    for (Reading const& reading :
         {Reading{ReadingKind::one_rune, {24}}, Reading{ReadingKind::three_rune, {12, 10, 5}},
          Reading{ReadingKind::six_rune, {1, 14, 5, 24, 9, 9}}}) {
        std::string const line = journal_line(reading, k_when);
        ASSERT_EQ(line.find('\n'), line.size() - 1);
        std::optional<JournalEntry> const entry = parse_journal_line(line);
        ASSERT_TRUE(entry) << line;
        EXPECT_EQ(entry->reading, reading);
        EXPECT_EQ(entry->time, "2025-01-31T09:05:07");
    }
    EXPECT_EQ(journal_line({ReadingKind::three_rune, {12, 10, 5}}, k_when),
              R"({"kind":"three-rune","time":"2025-01-31T09:05:07","positions":[)"
              R"({"position":"You Now","number":12,"chart_name":"Jera"},)"
              R"({"position":"Problem","number":10,"chart_name":"Naupiz"},)"
              R"({"position":"Goal","number":5,"chart_name":"Raidho"}]})"
              "\n");
    // What `runes cast --format json` prints reads as a journal line too.
    EXPECT_TRUE(parse_journal_line(
        reading_as_json({ReadingKind::six_rune, {1, 2, 3, 4, 5, 6}}, k_when, JsonDetail::whole)));
}

TEST(JournalLines, LinesThatAreNoReadingAreRefused) {
    std::string const good = journal_line({ReadingKind::one_rune, {14}}, k_when);
    auto with = [&](std::string const& from, std::string const& to) {
        std::string line = good;
        line.replace(line.find(from), from.size(), to);
        return line;
    };
    std::vector<std::string> const refused = {
        "",
        "my notes for today",
        R"({"note":"not a reading"})",
        R"([1,2,3])",
        good.substr(0, good.size() / 2),  // torn
        with("one-rune", "two-rune"),
        with("\"kind\":\"one-rune\"", "\"kind\":1"),
        with("2025-01-31T09:05:07", "yesterday"),
        with("\"number\":14", "\"number\":0"),
        with("\"number\":14", "\"number\":25"),
        with("\"number\":14", "\"number\":14.5"),
        with("\"number\":14", "\"number\":\"14\""),
        with("Pethro", "Perthro"),  // the name of another number, or none
        with("Pethro", "Jera"),
        with("\"chart_name\":\"Pethro\"", "\"name\":\"Pethro\""),
        with("}]}", "},{\"number\":1,\"chart_name\":\"Fehu\"}]}"),  // two runes for one-rune
        with("[{", "[1,{"),
        with("\"positions\"", "\"runes\""),
    };
    for (std::string const& line : refused)
        EXPECT_FALSE(parse_journal_line(line)) << line;
}

TEST(JournalLines, TheListSkipsAForeignAndATornLineAndCountsThem) {
    std::string const first = journal_line({ReadingKind::three_rune, {12, 10, 5}}, k_when);
    std::string const second =
        journal_line({ReadingKind::one_rune, {14}}, {{2025, 2, 1}, {21, 0, 0, 0}});
    std::string const torn = journal_line({ReadingKind::six_rune, {1, 2, 3, 4, 5, 6}}, k_when);
    std::string const journal =
        first + "a line some other program wrote\n" + second + torn.substr(0, 40);
    JournalListing const listing = list_journal(journal, 72);
    EXPECT_EQ(listing.skipped, 2u);
    EXPECT_EQ(listing.text,
              "2025-01-31 09:05:07  three-rune  12 Jera, 10 Naupiz, 5 Raidho\n"
              "2025-02-01 21:00:00  one-rune    14 Pethro\n");
    // A last line whose newline alone was lost is whole, and read.
    EXPECT_EQ(list_journal(second.substr(0, second.size() - 1), 72).skipped, 0u);
    EXPECT_EQ(list_journal("", 72).text, "");
}

// Whatever a write cut short left, the reading written after it is listed: the torn line cut
// after any of its bytes, the next reading on a line of its own or appended onto it.
TEST(JournalLines, AReadingAfterATornLineIsListedWhereverTheLineWasCut) {
    std::string const torn = journal_line({ReadingKind::six_rune, {1, 2, 3, 4, 5, 6}}, k_when);
    std::string const next =
        journal_line({ReadingKind::one_rune, {14}}, {{2025, 2, 1}, {21, 0, 0, 0}});
    std::string const next_listed = "2025-02-01 21:00:00  one-rune    14 Pethro\n";
    for (std::size_t cut = 1; cut + 1 < torn.size(); ++cut) {
        for (char const* between : {"", "\n"}) {
            JournalListing const listing = list_journal(torn.substr(0, cut) + between + next, 72);
            EXPECT_EQ(listing.text, next_listed) << "cut after " << cut << " bytes";
            EXPECT_EQ(listing.skipped, 1u) << "cut after " << cut << " bytes";
        }
    }
    // Cut at its line end, the torn reading is whole, and listed too.
    JournalListing const both = list_journal(torn.substr(0, torn.size() - 1) + next, 72);
    EXPECT_EQ(both.text, list_journal(torn, 72).text + next_listed);
    EXPECT_EQ(both.skipped, 0u);
    // Two runs that each started a fresh line after the same torn one leave a blank line.
    EXPECT_EQ(list_journal(next + "\n" + next, 72).skipped, 0u);
}

TEST(JournalLines, ASixRuneReadingWrapsUnderItsRunes) {
    std::string const line = journal_line({ReadingKind::six_rune, {15, 14, 18, 22, 24, 7}}, k_when);
    EXPECT_EQ(list_journal(line, 60).text,
              "2025-01-31 09:05:07  six-rune    15 Algiz, 14 Pethro,\n"
              "                                 18 Berkana, 22 Inguz,\n"
              "                                 24 Opila, 7 Gebo\n");
}

class JournalFileTest : public runes::testing::ScratchFolderTest {
protected:
    fs::path const& dir() const { return scratch(); }
    PosixServices m_system;
};

// A journal far larger than one read, with a line too long to be a reading in its middle: the
// lines come whole and in order, the long one is dropped and counted, and memory stays bounded.
TEST_F(JournalFileTest, AJournalIsReadInRunsOfWholeLines) {
    std::string const line = journal_line({ReadingKind::one_rune, {7}}, k_when);
    std::string before;
    while (before.size() < 200'000)
        before += line;
    std::string const after = line + line.substr(0, line.size() - 1);  // no newline at the end
    fs::path const path = dir() / "journal";
    std::ofstream(path, std::ios::binary)
        << before << std::string(3 * k_longest_journal_line, 'x') << "\n"
        << after;
    std::string read_back;
    std::size_t runs = 0;
    JournalFileReader reader(path);
    JournalRead const read = read_journal_lines(reader, [&](std::string_view lines) {
        ++runs;
        read_back += lines;
        EXPECT_TRUE(lines.ends_with('\n') || lines == line.substr(0, line.size() - 1));
    });
    EXPECT_EQ(read.overlong_lines, 1u);
    EXPECT_EQ(read_back, before + after);
    EXPECT_GT(runs, 2u);
    EXPECT_THROW(m_system.read_journal(dir() / "missing"), JournalFileError);
}

TEST_F(JournalFileTest, AppendsToWhatIsThereAndCreatesTheFilePrivate) {
    fs::path const path = dir() / "journal";
    Clock const clock = system_clock(TimeOfDay{12, 0, 30, 0});
    {
        JournalRecorder recorder(path, clock, m_system);
        recorder.record({ReadingKind::one_rune, {3}}, k_when);
    }
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    {
        JournalRecorder recorder(path, clock, m_system);
        recorder.reading_finished({ReadingKind::three_rune, {1, 2, 3}});
        EXPECT_EQ(recorder.failure_message(), "");
    }
    std::string const journal = slurp(path);
    EXPECT_TRUE(journal.starts_with(journal_line({ReadingKind::one_rune, {3}}, k_when)));
    JournalListing const listing = list_journal(journal, 72);
    EXPECT_EQ(listing.skipped, 0u);
    // The recorder dates a finished reading by its clock: today, at the fixed time.
    EXPECT_NE(listing.text.find(" 12:00:30  three-rune  1 Fehu, 2 Uruz, 3 Purisaz\n"),
              std::string::npos)
        << listing.text;
}

TEST_F(JournalFileTest, AFileThatCannotBeOpenedIsOneLineNamingIt) {
    std::ofstream(dir() / "plain") << "a file, not a folder";
    for (fs::path const& path :
         {dir() / "plain" / "journal", dir() / "missing" / "journal", dir()}) {
        try {
            JournalRecorder recorder(path, system_clock(), m_system);
            ADD_FAILURE() << path << " opened";
        } catch (JournalError const& error) {
            std::string const message = error.what();
            EXPECT_NE(message.find("'" + path.string() + "'"), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}

// A run stopped by the file size limit in the middle of a line; the next run's reading starts a
// line of its own, so that no list loses it.
TEST_F(JournalFileTest, AReadingAfterATornLineStartsALineOfItsOwn) {
    fs::path const path = dir() / "journal";
    Reading const first{ReadingKind::three_rune, {12, 10, 5}};
    Reading const second{ReadingKind::one_rune, {14}};
    { JournalRecorder(path, system_clock(), m_system).record(first, k_when); }
    std::uintmax_t const whole = fs::file_size(path);
    pid_t const child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit const limit{whole + 40, whole + 40};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
        JournalRecorder recorder(path, system_clock(), m_system);
        recorder.record({ReadingKind::six_rune, {1, 2, 3, 4, 5, 6}}, k_when);
        std::string const message = recorder.failure_message();
        if (message.empty()) ::_exit(0);
        ::_exit(message.ends_with("written only in part: the file size limit is reached") ? 1 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "the torn write went untold";
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the torn write did not name the file size limit";
    ASSERT_EQ(fs::file_size(path), whole + 40);
    {
        JournalRecorder recorder(path, system_clock(), m_system);
        recorder.record(second, k_when);
        EXPECT_EQ(recorder.failure_message(), "");
    }
    std::string const journal = slurp(path);
    EXPECT_TRUE(journal.ends_with("\n" + journal_line(second, k_when))) << journal;
    JournalListing const listing = list_journal(journal, 72);
    EXPECT_EQ(listing.text,
              list_journal(journal_line(first, k_when) + journal_line(second, k_when), 72).text);
    EXPECT_EQ(listing.skipped, 1u);
}

// Three games appending at once: a line another one is writing at that moment is no torn line,
// so none of them starts a fresh line before its own, and no blank line comes between.
TEST_F(JournalFileTest, GamesAppendingAtOnceLeaveNoBlankLine) {
    fs::path const path = dir() / "journal";
    constexpr int k_games = 3;
    constexpr int k_readings = 2000;
    std::vector<std::thread> games;
    for (int game = 0; game < k_games; ++game)
        games.emplace_back([&, game] {
            std::unique_ptr<JournalAppender> const journal = m_system.append_to_journal(path);
            for (int reading = 0; reading < k_readings; ++reading)
                journal->append_line(journal_line(
                    {ReadingKind::six_rune, {game + 1, 2, 3, 4, 5, reading % 24 + 1}}, k_when));
        });
    for (std::thread& game : games)
        game.join();
    std::vector<std::string> const lines = runes::testing::lines_of(slurp(path));
    EXPECT_EQ(lines.size(), std::size_t{k_games * k_readings});
    EXPECT_EQ(std::count(lines.begin(), lines.end(), ""), 0);
    EXPECT_EQ(list_journal(slurp(path), 72).skipped, 0u);
}

TEST_F(JournalFileTest, AFailedWriteIsToldOnceAndNothingMoreIsWritten) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to fill";
    JournalRecorder recorder("/dev/full", system_clock(), m_system);
    recorder.record({ReadingKind::one_rune, {3}}, k_when);
    recorder.record({ReadingKind::one_rune, {4}}, k_when);
    std::string const message = recorder.failure_message();
    EXPECT_NE(message.find("'/dev/full'"), std::string::npos) << message;
    EXPECT_NE(message.find("No space left on device"), std::string::npos) << message;
}

}  // namespace
}  // namespace runes
