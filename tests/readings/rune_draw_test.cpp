#include "readings/rune_draw.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "support/recording_platform.hpp"

namespace runes {
namespace {

using runes::testing::RecordingPlatform;

constexpr double k_two_to_24 = 16777216.0;

TEST(RuneGeneratorTest, FirstDrawAfterStartForEachSeedInTheTable) {
    struct Case {
        int seconds;
        std::uint32_t reseeded;
        std::uint32_t stepped;
        float random_value;
        int rune_number;
    };
    for (Case c : {Case{0, 0x000000, 0xC39EC3, 0.7641413f, 19},
                   {1, 0x3FF000, 0xC3CEC3, 0.7648737f, 19},
                   {2, 0x400000, 0x039EC3, 0.0141413f, 1},
                   {30, 0x403E00, 0x7AE4C3, 0.4800531f, 12},
                   {59, 0xC04D00, 0xF6B7C3, 0.9637415f, 24}}) {
        RuneGenerator generator;
        generator.reseed_generator(c.seconds);
        EXPECT_EQ(generator.state(), c.reseeded) << c.seconds;
        float const random_value = generator.next_random();
        EXPECT_EQ(generator.state(), c.stepped) << c.seconds;
        EXPECT_EQ(random_value, static_cast<float>(c.stepped / k_two_to_24)) << c.seconds;
        EXPECT_NEAR(random_value, c.random_value, 1e-7) << c.seconds;
        EXPECT_EQ(scale_to_rune_number(random_value), c.rune_number) << c.seconds;

        RecordingPlatform platform({}, {12, 0, c.seconds, 0});
        Console console(platform);
        RuneDraw draw;
        EXPECT_EQ(draw.draw_rune_number(console), c.rune_number) << c.seconds;
        EXPECT_EQ(draw.current_rune_number(), c.rune_number) << c.seconds;
        EXPECT_EQ(draw.generator().state(), c.stepped) << c.seconds;
    }
}

TEST(RuneGeneratorTest, ReseedKeepsTheLowByteAndReplacesTheTwoAbove) {
    RuneGenerator generator(0xABCDEF);
    generator.reseed_generator(59);
    EXPECT_EQ(generator.state(), 0xC04DEFu);
}

TEST(RuneDrawTest, DrawsInTheSameSecondMoveOnThroughTheLowByte) {
    RecordingPlatform platform({}, {9, 15, 30, 0});
    Console console(platform);
    RuneDraw draw;
    EXPECT_EQ(draw.current_rune_number(), 0);
    std::array<std::uint32_t, 4> const states = {0x7AE4C3, 0x65AE7A, 0x2D4B55, 0x9277C4};
    std::array<int, 4> const runes = {12, 10, 5, 14};
    for (std::size_t i = 0; i < states.size(); ++i) {
        EXPECT_EQ(draw.draw_rune_number(console), runes[i]) << "draw " << i + 1;
        EXPECT_EQ(draw.generator().state(), states[i]) << "draw " << i + 1;
    }
}

TEST(RuneDrawTest, LowByteHasPeriod256SoOnlySecondsAndPositionMatter) {
    RecordingPlatform platform({}, {0, 0, 30, 0});
    Console console(platform);
    RuneDraw draw;
    std::vector<int> runes;
    std::vector<std::uint32_t> low_bytes;
    for (int i = 0; i < 300; ++i) {
        // Other minutes and hours must not change anything.
        platform.set_clock({i % 24, i % 60, 30, 0});
        runes.push_back(draw.draw_rune_number(console));
        low_bytes.push_back(draw.generator().state() & 0xFF);
    }
    EXPECT_EQ(std::vector<std::uint32_t>(low_bytes.begin(), low_bytes.begin() + 6),
              (std::vector<std::uint32_t>{0xC3, 0x7A, 0x55, 0xC4, 0x77, 0x5E}));
    for (int i = 0; i < 300 - 256; ++i)
        EXPECT_EQ(runes[i], runes[i + 256]) << "draw " << i + 1;
}

TEST(RuneDrawTest, ScalingIsExactAtTheRuneBoundaries) {
    struct Case {
        std::uint32_t state;
        int rune_number;
    };
    for (Case c : {Case{0x000000, 1},
                   {0x0AAAAA, 1},
                   {0x0AAAAB, 2},
                   {0xF55555, 23},
                   {0xF55556, 24},
                   {0xFFFFFF, 24}}) {
        float const random_value = static_cast<float>(c.state / k_two_to_24);
        EXPECT_EQ(scale_to_rune_number(random_value), c.rune_number) << std::hex << c.state;
    }
}

TEST(RuneDrawTest, EveryStateGivesARuneAndTheRunesShareTheStatesEvenly) {
    std::array<int, 25> states_per_rune = {};
    for (std::uint32_t state = 0; state < (1u << 24); ++state) {
        int const rune = scale_to_rune_number(static_cast<float>(state / k_two_to_24));
        ASSERT_TRUE(rune >= 1 && rune <= 24) << std::hex << state;
        ++states_per_rune[static_cast<std::size_t>(rune)];
    }
    for (int rune = 1; rune <= 24; ++rune)
        EXPECT_EQ(states_per_rune[static_cast<std::size_t>(rune)], rune % 3 == 0 ? 699050 : 699051)
            << rune;
}

TEST(RuneDrawTest, SecondsAreRoundedToTheNearestWithTheCarry) {
    struct Case {
        TimeOfDay clock;
        char const* text;
        int seed;
    };
    for (Case c : {Case{{12, 34, 56, 49}, "12:34:56", 56},
                   {{12, 34, 56, 50}, "12:34:57", 57},
                   {{12, 34, 59, 50}, "12:35:00", 0},
                   {{12, 59, 59, 99}, "13:00:00", 0},
                   {{0, 0, 0, 0}, "00:00:00", 0},
                   {{23, 5, 9, 50}, "23:05:10", 10}}) {
        EXPECT_EQ(rounded_time_text(c.clock), c.text);
        EXPECT_EQ(seed_number_from(c.clock), c.seed) << c.text;
    }
}

TEST(RuneDrawTest, TheDrawUsesTheRoundedSeconds) {
    // 59.50 rounds to 0 (rune 19 as the first draw), 1.50 to 2 (rune 1).
    for (auto [clock, rune] : {std::pair{TimeOfDay{12, 34, 59, 50}, 19},
                               {{12, 34, 59, 49}, 24},
                               {{8, 0, 1, 50}, 1},
                               {{8, 0, 1, 49}, 19}}) {
        RecordingPlatform platform({}, clock);
        Console console(platform);
        RuneDraw draw;
        EXPECT_EQ(draw.draw_rune_number(console), rune) << clock.seconds << "." << clock.hundredths;
    }
}

}  // namespace
}  // namespace runes
