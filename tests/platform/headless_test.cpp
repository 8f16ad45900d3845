#include "platform/headless.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "display/drawing.hpp"
#include "display/screen.hpp"
#include "platform/clock.hpp"

namespace runes {
namespace {

namespace fs = std::filesystem;

class TempDir {
public:
    TempDir()
        : m_path(fs::temp_directory_path() /
                 ("runes-test-" + std::to_string(::getpid()) + "-" + std::to_string(s_counter++))) {
        fs::remove_all(m_path);
    }
    ~TempDir() { fs::remove_all(m_path); }
    fs::path const& path() const { return m_path; }

private:
    static inline int s_counter = 0;
    fs::path m_path;
};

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
    HeadlessPlatform platform({'a', 0}, Clock(TimeOfDay{1, 2, 3, 4}));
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

TEST(HeadlessPlatform, WritesNumberedSnapshotsOfTheDisplayedScreen) {
    TempDir dir;
    HeadlessPlatform platform({}, Clock(TimeOfDay{0, 0, 0, 0}), dir.path() / "deeper");
    Screen screen;
    screen.set_mode();
    screen.set_colour(5, 7);
    set_pixel(screen, {639, 349}, 14);
    platform.present(screen);
    platform.present(screen);
    EXPECT_TRUE(fs::exists(dir.path() / "deeper" / "0001.png"));
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> const rgb =
        read_png_rgb(dir.path() / "deeper" / "0002.png", width, height);
    ASSERT_EQ(rgb.size(), k_rgb_frame_bytes);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 350);
    EXPECT_EQ(rgb[0], 0xAA);  // attribute 0 shown as light grey
    EXPECT_EQ(rgb[k_rgb_frame_bytes - 1], 0x55);
    EXPECT_EQ(rgb[k_rgb_frame_bytes - 3], 0xFF);
}

TEST(HeadlessPlatform, SnapshotFolderThatCannotBeMadeFailsAtStart) {
    TempDir dir;
    fs::create_directories(dir.path());
    std::ofstream(dir.path() / "file") << "x";
    EXPECT_THROW(HeadlessPlatform({}, Clock(), dir.path() / "file"), PlatformExit);
    EXPECT_THROW(HeadlessPlatform({}, Clock(), dir.path() / "file" / "sub"), PlatformExit);
}

TEST(HeadlessPlatform, SnapshotThatCannotBeWrittenEndsTheRunWithAMessage) {
    TempDir dir;
    HeadlessPlatform platform({}, Clock(), dir.path());
    fs::create_directories(dir.path() / "0001.png");  // a folder where the picture must go
    Screen screen;
    try {
        platform.present(screen);
        FAIL() << "the failed write went unnoticed";
    } catch (PlatformExit const& exit) {
        EXPECT_EQ(exit.exit_status(), 1);
        EXPECT_NE(std::string(exit.what()).find("0001.png"), std::string::npos);
    }
}

TEST(ParseTimeOfDay, AcceptsOnlyWellFormedTimesInRange) {
    EXPECT_EQ(parse_time_of_day("12:34:56.78"), (TimeOfDay{12, 34, 56, 78}));
    EXPECT_EQ(parse_time_of_day("00:00:00.00"), (TimeOfDay{0, 0, 0, 0}));
    EXPECT_EQ(parse_time_of_day("23:59:59.99"), (TimeOfDay{23, 59, 59, 99}));
    for (char const* bad : {"24:00:00.00", "12:60:00.00", "12:00:60.00", "1:00:00.00", "12:00:00",
                            "12:00:00.0", "12-00-00.00", "ab:cd:ef.gh", "", "12:00:00.000"})
        EXPECT_FALSE(parse_time_of_day(bad)) << bad;
}

// Hundredths since local midnight of a moment of the system clock.
long local_hundredths(std::chrono::system_clock::time_point moment) {
    std::time_t const seconds = std::chrono::system_clock::to_time_t(moment);
    std::tm local{};
    localtime_r(&seconds, &local);
    auto const since_second = moment - std::chrono::system_clock::from_time_t(seconds);
    long const hundredths =
        std::chrono::duration_cast<std::chrono::milliseconds>(since_second).count() / 10;
    return ((local.tm_hour * 60L + local.tm_min) * 60 + local.tm_sec) * 100 + hundredths;
}

TEST(Clock, RealClockReadsTheLocalTimeOfDay) {
    // A zone far from UTC and off the whole hour, so UTC or a lost minute would show.
    char const* const saved = std::getenv("TZ");
    std::string const saved_zone = saved ? saved : "";
    setenv("TZ", "XYZ-5:45", 1);
    tzset();
    auto const before = std::chrono::system_clock::now();
    TimeOfDay const now = Clock().now();
    auto const after = std::chrono::system_clock::now();
    long const read = ((now.hours * 60L + now.minutes) * 60 + now.seconds) * 100 + now.hundredths;
    long const earliest = local_hundredths(before);
    long const latest = local_hundredths(after);
    saved ? setenv("TZ", saved_zone.c_str(), 1) : unsetenv("TZ");
    tzset();
    if (latest < earliest) GTEST_SKIP() << "the reading fell on local midnight";
    EXPECT_GE(read, earliest);
    EXPECT_LE(read, latest);
}

TEST(Clock, FixedClockReturnsItsTimeEveryTime) {
    Clock const clock(TimeOfDay{23, 59, 59, 99});
    EXPECT_EQ(clock.now(), (TimeOfDay{23, 59, 59, 99}));
    EXPECT_EQ(clock.now(), (TimeOfDay{23, 59, 59, 99}));
}

}  // namespace
}  // namespace runes
