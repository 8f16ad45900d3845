// `runes cast` takes its few arguments strictly and draws what the game would draw: the same
// generator, seeded from the same clock, in the same order.
#include "shell/cast.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/posix/system_clock.hpp"
#include "shell/options.hpp"
#include "shell/program.hpp"
#include "support/recording_platform.hpp"

namespace runes {
namespace {

CastOptions parse(std::vector<char const*> arguments) {
    return parse_cast_options(arguments);
}

TEST(CastOptions, OneRuneAsTextByDefaultElseWhatIsAsked) {
    CastOptions const plain = parse({});
    EXPECT_EQ(plain.kind, ReadingKind::one_rune);
    EXPECT_EQ(plain.format, CastFormat::text);
    EXPECT_FALSE(plain.clock);
    EXPECT_FALSE(plain.journal);
    CastOptions const all =
        parse({"--format", "json", "6", "--clock=23:59:59.50", "--journal", "my readings"});
    EXPECT_EQ(all.kind, ReadingKind::six_rune);
    EXPECT_EQ(all.format, CastFormat::json);
    EXPECT_EQ(all.clock, (TimeOfDay{23, 59, 59, 50}));
    EXPECT_EQ(all.journal, std::string("my readings"));
    EXPECT_EQ(parse({"3", "--format=text"}).kind, ReadingKind::three_rune);
    EXPECT_EQ(parse({"1"}).kind, ReadingKind::one_rune);
}

TEST(CastOptions, MistakesAreUsageErrorsThatSayWhat) {
    struct Case {
        std::vector<char const*> arguments;
        char const* says;
    };
    std::vector<Case> const cases = {
        {{"2"}, "not '2'"},
        {{"03"}, "not '03'"},
        {{"3", "6"}, "number of runes only once"},
        {{"--format", "xml"}, "text or json, not 'xml'"},
        {{"--format"}, "'--format' needs a value"},
        {{"--format=json", "--format", "json"}, "--format only once"},
        {{"--clock", "12:00:30"}, "HH:MM:SS.hh"},
        {{"--clock", "12:00:30.00", "--clock", "12:00:30.00"}, "--clock only once"},
        {{"--journal="}, "--journal needs a file name"},
        {{"--headless"}, "not '--headless'"},
        {{"--format", "\x1b[2J"}, "not '\\x1b[2J'"},  // quoted, never sent to the terminal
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

TEST(CastOptions, TheGameTakesTheJournalToo) {
    EXPECT_EQ(parse_options(std::vector<char const*>{"--journal", "j"}).journal, std::string("j"));
    EXPECT_EQ(
        parse_options(std::vector<char const*>{"--headless", "--keys=1", "--journal=j"}).journal,
        std::string("j"));
    EXPECT_THROW(parse_options(std::vector<char const*>{"--journal="}), UsageError);
}

class ReadingLog final : public ReadingObserver {
public:
    void reading_finished(Reading const& reading) override { readings.push_back(reading); }
    std::vector<Reading> readings;
};

TEST(CastReading, DrawsTheRunesTheGameDrawsFirstAtThatClock) {
    struct Case {
        ReadingKind kind;
        char const* menu_keys;  // the menu key and a key for every page of the reading
    };
    for (TimeOfDay const time :
         {TimeOfDay{12, 0, 30, 0}, TimeOfDay{7, 15, 0, 0}, TimeOfDay{23, 59, 59, 50}}) {
        for (Case const c :
             {Case{ReadingKind::one_rune, "2  "}, Case{ReadingKind::three_rune, "3    "},
              Case{ReadingKind::six_rune, "4       "}}) {
            RuneDraw cast_draw;
            Reading const cast = cast_reading(c.kind, cast_draw, system_clock(time));

            runes::testing::RecordingPlatform platform(std::string("  ") + c.menu_keys, time);
            Console console(platform);
            ReadingLog log;
            Program program(console, &log);
            EXPECT_THROW(program.run(), PlatformExit);
            ASSERT_EQ(log.readings.size(), 1u);
            EXPECT_EQ(cast, log.readings[0]) << c.menu_keys;
        }
    }
    RuneDraw draw;
    EXPECT_EQ(cast_reading(ReadingKind::six_rune, draw, system_clock(TimeOfDay{12, 0, 30, 0})),
              (Reading{ReadingKind::six_rune, {12, 10, 5, 14, 10, 6}}));
    // The same RuneDraw goes on where it left off, as the game's readings do.
    EXPECT_EQ(cast_reading(ReadingKind::three_rune, draw, system_clock(TimeOfDay{12, 0, 30, 0})),
              (Reading{ReadingKind::three_rune, {12, 17, 9}}));
}

}  // namespace
}  // namespace runes
