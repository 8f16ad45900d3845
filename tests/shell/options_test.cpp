#include "shell/options.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

namespace runes {
namespace {

Options parse(std::vector<char const*> arguments) {
    return parse_options(arguments);
}

TEST(Options, HeadlessTakesKeysClockAndSnapshotsInEitherForm) {
    Options const options =
        parse({"--headless", "--keys", "12<Enter>", "--clock=08:09:10.11", "--snapshots", "out"});
    EXPECT_EQ(options.platform, PlatformChoice::headless);
    EXPECT_EQ(options.key_script, "12<Enter>");
    EXPECT_EQ(options.clock, (TimeOfDay{8, 9, 10, 11}));
    EXPECT_EQ(options.snapshot_dir, std::string("out"));
    EXPECT_EQ(parse({"--keys=", "--headless"}).key_script, "");
    EXPECT_EQ(parse({"--headless", "--keys-file", "-"}).key_file, "-");
    EXPECT_EQ(parse({"--keys-file=keys.txt", "--headless"}).key_file, "keys.txt");
    EXPECT_EQ(options.snapshot_size, std::nullopt);
    EXPECT_EQ(parse({"--headless", "--keys=1", "--snapshot-size", "1001x777"}).snapshot_size,
              (Size{1001, 777}));
    EXPECT_EQ(parse({"--headless", "--keys=1", "--snapshot-size=1x8192"}).snapshot_size,
              (Size{1, 8192}));
}

TEST(Options, NoOptionsMeansThePlatformIsChosenAutomatically) {
    EXPECT_EQ(parse({}).platform, PlatformChoice::automatic);
    Options const window = parse({"--window", "--scale", "3", "--fullscreen", "--square-pixels"});
    EXPECT_EQ(window.platform, PlatformChoice::window);
    EXPECT_EQ(window.scale, 3);
    EXPECT_TRUE(window.fullscreen);
    EXPECT_TRUE(window.square_pixels);
    EXPECT_TRUE(parse({"--help"}).help);
    EXPECT_TRUE(parse({"--version"}).version);
}

// Minutes as written, to hundredths of a minute, and back as the message says them; off by
// default.
TEST(Options, IdleExitTakesMinutesWithUpToTwoDecimals) {
    EXPECT_EQ(parse({"--terminal"}).idle_exit, std::nullopt);
    struct Case {
        char const* given;
        int hundredths;
        char const* said;
    };
    for (Case const& c : std::vector<Case>{{"10", 1000, "10"},
                                           {"0.5", 50, "0.5"},
                                           {"0.05", 5, "0.05"},
                                           {"2.25", 225, "2.25"},
                                           {"0.01", 1, "0.01"},
                                           {"007.10", 710, "7.1"},
                                           {"10080", 1008000, "10080"}}) {
        std::optional<IdleExit> const idle =
            parse({"--terminal", "--idle-exit", c.given}).idle_exit;
        ASSERT_TRUE(idle) << c.given;
        EXPECT_EQ(idle->hundredths_of_minutes, c.hundredths) << c.given;
        EXPECT_EQ(idle->minutes_text(), c.said) << c.given;
    }
    EXPECT_EQ(parse({"--idle-exit=1.5", "--window"}).idle_exit->limit(),
              std::chrono::milliseconds(90'000));
    EXPECT_TRUE(parse({"--idle-exit", "3"}).idle_exit);  // the automatic platform is one of them
}

TEST(Options, MistakesAreUsageErrorsThatSayWhat) {
    struct Case {
        std::vector<char const*> arguments;
        char const* says;
    };
    std::vector<Case> const cases = {
        {{"--bogus"}, "'--bogus'"},
        {{"--headless"}, "--keys"},
        {{"--keys", "1"}, "--headless"},
        {{"--headless", "--keys"}, "needs a value"},
        {{"--headless", "--keys", "1", "--clock", "25:00:00.00"}, "'25:00:00.00'"},
        {{"--headless", "--keys", "1", "--clock", "12:00"}, "HH:MM:SS.hh"},
        {{"--headless", "--terminal", "--keys", "1"}, "conflicts"},
        {{"--scale", "0"}, "--scale"},
        {{"--scale", "x2"}, "'x2'"},
        {{"--snapshots", "d"}, "--headless"},
        {{"--headless=yes", "--keys", "1"}, "takes no value"},
        {{"--headless", "--keys", "1", "--keys", "2"}, "'--keys' is given twice"},
        {{"--headless", "--keys=1", "--keys="}, "'--keys' is given twice"},
        {{"--headless", "--keys", "1", "--clock", "12:00:00.00", "--clock=12:00:00.00"},
         "'--clock' is given twice"},
        {{"--headless", "--keys", "1", "--snapshots", "a", "--snapshots", "b"},
         "'--snapshots' is given twice"},
        {{"--scale", "2", "--scale", "3"}, "'--scale' is given twice"},
        {{"--headless", "--keys-file", "a", "--keys-file", "b"}, "'--keys-file' is given twice"},
        {{"--headless", "--keys", "1", "--keys-file", "a"}, "conflict"},
        {{"--headless", "--keys-file="}, "'-' for standard input"},
        {{"--keys-file", "a"}, "--headless"},
        {{"--bo\x1b[31mgus\nline2"}, "'--bo\\x1b[31mgus\\nline2'"},
        {{"--scale", "\x1b]0;x\x07"}, "'\\x1b]0;x\\x07'"},
        {{"--snapshot-size", "640x480"}, "--headless"},
        {{"--headless", "--keys=1", "--snapshot-size", "640"}, "'640'"},
        {{"--headless", "--keys=1", "--snapshot-size", "640x"}, "WIDTHxHEIGHT"},
        {{"--headless", "--keys=1", "--snapshot-size", "0x480"}, "'0x480'"},
        {{"--headless", "--keys=1", "--snapshot-size", "640x8193"}, "'640x8193'"},
        {{"--headless", "--keys=1", "--snapshot-size", "640x480x2"}, "'640x480x2'"},
        {{"--headless", "--keys=1", "--snapshot-size", "+640x480"}, "'+640x480'"},
        {{"--headless", "--keys=1", "--idle-exit", "5"}, "--idle-exit goes with --terminal"},
        {{"--idle-exit", "0"}, "from 0.01 to 10080"},
        {{"--idle-exit", "0.001"}, "'0.001'"},
        {{"--idle-exit", "10080.01"}, "'10080.01'"},
        {{"--idle-exit", "1."}, "'1.'"},
        {{"--idle-exit", ".5"}, "'.5'"},
        {{"--idle-exit", "-1"}, "'-1'"},
        {{"--idle-exit", "1e3"}, "'1e3'"},
        {{"--idle-exit", "1.2.3"}, "'1.2.3'"},
        {{"--idle-exit", "99999999999"}, "'99999999999'"},
        {{"--idle-exit", "1", "--idle-exit", "2"}, "given twice"},
    };
    for (Case const& c : cases) {
        try {
            parse(c.arguments);
            ADD_FAILURE() << c.says << ": accepted";
        } catch (UsageError const& error) {
            EXPECT_THAT(error.what(), ::testing::HasSubstr(c.says));
        }
    }
}

}  // namespace
}  // namespace runes
