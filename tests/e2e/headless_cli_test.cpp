// Whole runs of the binary through the headless command line: statuses, messages, snapshots.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/snapshot_reader.hpp"
#include "support/screen_text.hpp"

extern char** environ;

namespace runes {
namespace {

namespace fs = std::filesystem;
using runes::testing::read_snapshot;
using runes::testing::text_at;
using ::testing::HasSubstr;

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

std::string slurp(fs::path const& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    std::array<std::uint8_t, 3> at(int x, int y) const {
        std::size_t const i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

RgbPicture read_rgb(fs::path const& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    RgbPicture picture;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
    image.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    return picture;
}

class HeadlessCli : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("runes-e2e-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Runs the binary with standard input from /dev/null, in `directory` when one is given.
    RunResult run(std::vector<std::string> arguments, fs::path const& directory = {}) {
        arguments.insert(arguments.begin(), RUNES_BINARY);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        fs::path const out = m_dir / "stdout";
        fs::path const err = m_dir / "stderr";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t pid = 0;
        RunResult result;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        posix_spawn_file_actions_destroy(&actions);
        result.out = slurp(out);
        result.err = slurp(err);
        return result;
    }

    RunResult run_headless(std::string const& keys) {
        return run({"--headless", "--keys", keys, "--clock", "12:00:30.00", "--snapshots",
                    snapshots().string()});
    }

    fs::path snapshots() const { return m_dir / "snaps"; }
    fs::path snapshot(int n) const {
        char name[16];
        std::snprintf(name, sizeof name, "%04d.png", n);
        return snapshots() / name;
    }
    int snapshot_count() const {
        if (!fs::exists(snapshots())) return 0;
        return static_cast<int>(std::distance(fs::directory_iterator(snapshots()), {}));
    }
    Screen page(int n) const {
        std::optional<Screen> screen = read_snapshot(snapshot(n));
        EXPECT_TRUE(screen) << snapshot(n) << " is not a snapshot of the game";
        return screen.value_or(Screen{});
    }

private:
    fs::path m_dir;
};

TEST_F(HeadlessCli, StartUpShowsTitleChartAndMenuThenEndsWith3WhenKeysRunOut) {
    RunResult const result = run_headless("  ");
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.err, "");
    ASSERT_EQ(snapshot_count(), 3);
    EXPECT_TRUE(text_at(page(1), {7, 32}, "RUNE ORVEX!", 5));
    EXPECT_TRUE(text_at(page(1), {23, 2}, "Press spacebar to continue", 14));
    Screen const chart = page(2);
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
    EXPECT_EQ(run_headless("  9<F1>").status, 3);
    ASSERT_EQ(snapshot_count(), 5);
    EXPECT_TRUE(text_at(page(4), {10, 10}, "PLEASE SELECT ONLY 1, 2, 3, 4, 5, 6 OR 7 !", 5));
    EXPECT_TRUE(text_at(page(4), {20, 10}, "Press spacebar to return to MENU", 14));
    EXPECT_TRUE(text_at(page(5), {4, 23}, "RUNES - A FUN & INTERESTING GAME", 5));
}

TEST_F(HeadlessCli, ExitPageKeyEndsWithStatus0AndIgnoresTheRest) {
    RunResult const result = run_headless("<Enter><Esc>7<Ctrl-C>7777");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    ASSERT_EQ(snapshot_count(), 4);
    EXPECT_TRUE(text_at(page(4), {23, 2}, "Press spacebar to EXIT", 14));
}

TEST_F(HeadlessCli, WithoutSnapshotsNothingIsWritten) {
    fs::path const here = snapshots().parent_path() / "working";
    fs::create_directories(here);
    RunResult const played = run({"--headless", "--keys", "  7 "}, here);
    EXPECT_EQ(played.status, 0);
    EXPECT_EQ(played.out + played.err, "");
    EXPECT_EQ(run({"--headless", "--keys="}, here).status, 3);
    EXPECT_TRUE(fs::is_empty(here)) << "the runs wrote into their working folder";
    EXPECT_FALSE(fs::exists(snapshots()));
}

TEST_F(HeadlessCli, UsageErrorsSayWhatInOneLineWithStatus2AndDrawNothing) {
    struct Case {
        std::vector<std::string> arguments;
        std::string says;
    };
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
    for (int n = 1; n <= 3; ++n) screens.push_back(read_rgb(snapshot(n)));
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
    EXPECT_EQ(odd.at(500, 12), black);
    EXPECT_EQ(odd.at(0, 13), grey);
    EXPECT_EQ(odd.at(1000, 762), grey);
    EXPECT_EQ(odd.at(500, 763), black);
}

TEST_F(HeadlessCli, ThreeRuneReadingDrawsFromTheGivenClockAndFillsStepByStep) {
    // title, chart, menu, intro page, three rune pages, the menu again
    EXPECT_EQ(run_headless("  3    ").status, 3);
    ASSERT_EQ(snapshot_count(), 8);
    EXPECT_TRUE(text_at(page(4), {18, 59}, "YOU NOW", 5));
    char const* const headings[] = {"12.", "10.", "5."};  // the first draws at 30 seconds
    for (int step = 1; step <= 3; ++step) {
        Screen const screen = page(4 + step);
        EXPECT_TRUE(text_at(screen, {3, 10}, headings[step - 1], 14)) << step;
        EXPECT_EQ(screen.attribute({511, 236}), 5) << step;
        EXPECT_EQ(screen.attribute({431, 236}), step >= 2 ? 5 : 0) << step;
        EXPECT_EQ(screen.attribute({351, 236}), step == 3 ? 5 : 0) << step;
    }
    EXPECT_TRUE(text_at(page(8), {4, 23}, "RUNES - A FUN & INTERESTING GAME", 5));
}

}  // namespace
}  // namespace runes
