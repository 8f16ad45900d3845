#include "platform/headless/headless.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "display/drawing.hpp"
#include "display/screen.hpp"
#include "platform/posix/snapshot_folder.hpp"
#include "platform/posix/system_clock.hpp"
#include "support/scratch_folder.hpp"

namespace runes {
namespace {

namespace fs = std::filesystem;
using Keys = std::vector<unsigned char>;

// The tests that write snapshots, each in a folder of its own.
using HeadlessSnapshots = runes::testing::ScratchFolderTest;

// The number of a process that has ended: a child, waited for.
pid_t gone_process() {
    pid_t const child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

std::vector<std::uint8_t> read_png_rgb(fs::path const& path, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return rgb;
}

TEST(HeadlessPlatform, GivesTheScriptedKeysThenEndsWithStatus3) {
    HeadlessPlatform platform(Keys{'a', 0}, system_clock(TimeOfDay{1, 2, 3, 4}));
    EXPECT_EQ(platform.next_key(), 'a');
    EXPECT_EQ(platform.next_key(), 0);
    try {
        platform.next_key();
        FAIL() << "the script should have ended";
    } catch (PlatformExit const& exit) {
        EXPECT_EQ(exit.exit_status(), 3);
    }
    EXPECT_EQ(platform.time_of_day(), (TimeOfDay{1, 2, 3, 4}));
}

TEST_F(HeadlessSnapshots, WritesNumberedSnapshotsOfTheDisplayedScreen) {
    HeadlessPlatform platform(Keys{}, system_clock(TimeOfDay{0, 0, 0, 0}),
                              open_snapshot_folder(scratch() / "deeper"));
    Screen screen;
    screen.set_mode();
    screen.set_colour(5, 7);
    set_pixel(screen, {639, 349}, 14);
    platform.present(screen);
    platform.present(screen);
    EXPECT_TRUE(fs::exists(scratch() / "deeper" / "0001.png"));
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> const rgb =
        read_png_rgb(scratch() / "deeper" / "0002.png", width, height);
    ASSERT_EQ(rgb.size(), k_rgb_frame_bytes);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 350);
    EXPECT_EQ(rgb[0], 0xAA);  // attribute 0 shown as light grey
    EXPECT_EQ(rgb[k_rgb_frame_bytes - 1], 0x55);
    EXPECT_EQ(rgb[k_rgb_frame_bytes - 3], 0xFF);
}

TEST_F(HeadlessSnapshots, SnapshotFolderThatCannotBeMadeFailsAtStart) {
    fs::create_directories(scratch());
    std::ofstream(scratch() / "file") << "x";
    EXPECT_THROW(open_snapshot_folder(scratch() / "file"), PlatformExit);
    EXPECT_THROW(open_snapshot_folder(scratch() / "file" / "sub"), PlatformExit);
}

TEST_F(HeadlessSnapshots, SnapshotThatCannotBeWrittenEndsTheRunWithAMessageAndLeavesNothing) {
    {
        HeadlessPlatform platform(Keys{}, system_clock(), open_snapshot_folder(scratch()));
        fs::create_directories(scratch() / "0001.png");  // a folder where the picture must go
        Screen screen;
        try {
            platform.present(screen);
            FAIL() << "the failed write went unnoticed";
        } catch (PlatformExit const& exit) {
            EXPECT_EQ(exit.exit_status(), 1);
            EXPECT_NE(std::string(exit.what()).find("0001.png"), std::string::npos);
        }
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch()), {}), 1) << "a temporary file stayed";
}

// A script read live, as from a pipe: its length is unknown, its mistakes come as they are read.
class LiveScript final : public KeySource {
public:
    explicit LiveScript(std::string text)
        : m_text(std::move(text)),
          m_parser(
              [this] {
                  m_piece = std::exchange(m_text, "");  // all at once, then the end
                  return std::string_view(m_piece);
              },
              "standard input", LineEnds::ignored) {}
    std::optional<unsigned char> next_key() override { return m_parser.next_key(); }
    std::optional<std::size_t> most_keys() const override { return std::nullopt; }

private:
    std::string m_text;
    std::string m_piece;
    KeyScriptParser m_parser;
};

TEST(HeadlessPlatform, AMistakeInAScriptReadLiveEndsTheRunAsAUsageError) {
    HeadlessPlatform platform(std::make_unique<LiveScript>("a<Foo>"), system_clock());
    EXPECT_EQ(platform.next_key(), 'a');
    try {
        platform.next_key();
        FAIL() << "the mistake went unnoticed";
    } catch (PlatformExit const& exit) {
        EXPECT_EQ(exit.exit_status(), 2);
        EXPECT_STREQ(exit.what(), "standard input, line 1, column 2: unknown key name '<Foo>'");
    }
}

TEST(SnapshotNames, HaveTheDigitsTheLongestRunNeedsAndSortAsTheirNumbers) {
    struct Case {
        std::optional<std::size_t> most_keys;
        int digits;
    };
    for (Case c : {Case{0, 4},
                   {9'998, 4},
                   {9'999, 5},
                   {99'998, 5},
                   {99'999, 6},
                   {std::nullopt, 4},
                   {SIZE_MAX - 1, 20}})
        EXPECT_EQ(snapshot_digits(c.most_keys), c.digits) << c.digits;
    EXPECT_EQ(snapshot_name(1, 4), "0001.png");
    EXPECT_EQ(snapshot_name(9'999, 4), "9999.png");
    EXPECT_EQ(snapshot_name(7, 5), "00007.png");
    // 10,000 waits: the names, sorted as text, come in the order of the waits.
    int const digits = snapshot_digits(9'999);
    std::vector<std::string> names;
    for (std::size_t wait = 1; wait <= 10'000; ++wait)
        names.push_back(snapshot_name(wait, digits));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(names.back(), "10000.png");
}

// A run numbers its waits from 1 and counts them in a size_t: 0000.png, or a number too long or
// too large to count, is none of its names.
TEST(SnapshotNames, OnlyTheNumberedPicturesARunCanWriteAreOurs) {
    for (char const* ours : {"0001.png", "9999.png", "00001.png", "12345678901234567890.png",
                             "00000000000000000001.png", "18446744073709551615.png"})
        EXPECT_TRUE(is_snapshot_name(ours)) << ours;
    for (char const* theirs :
         {"001.png", "0001.PNG", "0001.png.bak", "a0001.png", "0001.jpg", "0001", ".png",
          "00-1.png", " 0001.png", "0000.png", "00000.png", "18446744073709551616.png",
          "000000000000000000001.png", "99999999999999999999.png", "+001.png"})
        EXPECT_FALSE(is_snapshot_name(theirs)) << theirs;
}

// What a run does with each name it finds: the other operating systems follow the same rules.
TEST(SnapshotNames, ARunRemovesItsOwnNamesAndATemporaryOnlyOnceItsWriterIsGone) {
    struct Case {
        char const* name;
        EarlierEntry what;
        std::uint64_t writer;
    };
    for (Case const c :
         {Case{"0001.png", EarlierEntry::removed, 0},
          {".0001.png.4242.tmp", EarlierEntry::removed_when_writer_gone, 4242},
          {".00012.png.4294967295.tmp", EarlierEntry::removed_when_writer_gone, 4294967295},
          {".0001.png.4294967296.tmp", EarlierEntry::kept, 0},
          {".0001.png.04242.tmp", EarlierEntry::kept, 0},
          {".0001.png.0.tmp", EarlierEntry::kept, 0},
          {".0001.png.tmp", EarlierEntry::kept, 0},
          {".0000.png.4242.tmp", EarlierEntry::kept, 0},
          {".notes.txt.4242.tmp", EarlierEntry::kept, 0},
          {"0001.png.4242.tmp", EarlierEntry::kept, 0},
          {k_snapshot_lock_name, EarlierEntry::kept, 0},
          {"0000.png", EarlierEntry::kept, 0}}) {
        EarlierEntryRule const rule = earlier_entry(c.name);
        EXPECT_EQ(rule.what, c.what) << c.name;
        EXPECT_EQ(rule.writer, c.writer) << c.name;
    }
    EXPECT_EQ(temporary_name("0001.png", 4242), ".0001.png.4242.tmp");
    EXPECT_EQ(lock_holder(lock_text(4242)), 4242u);
    EXPECT_EQ(lock_holder(""), std::nullopt);
    EXPECT_EQ(folder_in_use_message("'shots'", 4242),
              "the snapshot folder 'shots' is in use by another run (process 4242); give each run "
              "a folder of its own");
}

// Keys from a pipe: how many will come is not known until they stop.
class UnknownLengthKeys final : public KeySource {
public:
    explicit UnknownLengthKeys(std::size_t count) : m_left(count) {}
    std::optional<unsigned char> next_key() override {
        if (m_left == 0) return std::nullopt;
        --m_left;
        return ' ';
    }
    std::optional<std::size_t> most_keys() const override { return std::nullopt; }

private:
    std::size_t m_left;
};

TEST_F(HeadlessSnapshots, AScriptOfUnknownLengthWidensItsNamesAsItGrows) {
    // One-pixel pictures keep ten thousand of them quick to write.
    {
        HeadlessPlatform platform(std::make_unique<UnknownLengthKeys>(10'000), system_clock(),
                                  open_snapshot_folder(scratch()), SnapshotPicture{{1, 1}});
        Screen const screen;
        platform.present(screen);
        EXPECT_TRUE(fs::is_regular_file(scratch() / "0001.png"));
        for (int wait = 2; wait <= 10'000; ++wait)
            platform.present(screen);
    }
    std::vector<std::string> names;
    for (fs::directory_entry const& entry : fs::directory_iterator(scratch()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 10'000u);
    EXPECT_EQ(names.front(), "00001.png");
    EXPECT_EQ(names[9'998], "09999.png");
    EXPECT_EQ(names.back(), "10000.png");
}

TEST_F(HeadlessSnapshots, ALongScriptNumbersItsSnapshotsWithMoreDigits) {
    HeadlessPlatform platform(Keys(9'999, ' '), system_clock(), open_snapshot_folder(scratch()));
    platform.present(Screen{});
    EXPECT_TRUE(fs::is_regular_file(scratch() / "00001.png"));
}

// A folder of an earlier run: its pictures go, links among them go without their targets, and
// everything that is not one of the names this program writes stays.
TEST_F(HeadlessSnapshots, TheSnapshotFolderHoldsThisRunsPicturesOnly) {
    fs::path const shots = scratch() / "shots";
    fs::create_directories(shots / "0005.png");  // a folder, whatever its name
    fs::path const target = scratch() / "precious.txt";
    std::ofstream(target) << "keep me";
    fs::create_symlink(target, shots / "0001.png");
    fs::create_symlink(target, shots / "0002.png");
    std::vector<std::string> const stale = {"0009.png", "00012.png", ".0003.png.4242.tmp",
                                            temporary_name("0004.png", gone_process()),
                                            temporary_name("0006.png", ::getpid())};
    // The last is the temporary of a live process: pid 1 is always there.
    std::vector<std::string> const kept = {
        "notes.txt",      "123.png",   "0002.png.bak",
        "0005.png",       "0004.jpg",  ".0003.png.tmp",
        "0000.png",       "00000.png", "99999999999999999999.png",
        ".0007.png.1.tmp"};
    for (std::string const& name : stale)
        std::ofstream(shots / name) << "old";
    for (std::string const& name : kept)
        if (!fs::exists(shots / name)) std::ofstream(shots / name) << "theirs";
    {
        HeadlessPlatform platform(Keys{' '}, system_clock(), open_snapshot_folder(shots));
        platform.present(Screen{});
    }
    std::vector<std::string> names;
    for (fs::directory_entry const& entry : fs::directory_iterator(shots))
        names.push_back(entry.path().filename().string());
    std::vector<std::string> expected = kept;
    expected.push_back("0001.png");
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(fs::symlink_status(shots / "0001.png").type(), fs::file_type::regular);
    std::ifstream precious(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(precious), {}), "keep me");
}

}  // namespace
}  // namespace runes
