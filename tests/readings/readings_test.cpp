#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "display/cell_reader.hpp"
#include "readings/intro_texts.hpp"
#include "readings/one_rune_reading.hpp"
#include "readings/six_rune_reading.hpp"
#include "readings/three_rune_reading.hpp"
#include "runes/catalogue.hpp"
#include "support/recording_platform.hpp"
#include "support/screen_text.hpp"

namespace runes {
namespace {

using runes::testing::count_attribute;
using runes::testing::RecordingPlatform;
using runes::testing::text_at;

constexpr char const* k_spacebar_prompt = "Press spacebar to continue";

// With the seconds at 30, the first draws of a run are these runes.
constexpr std::array<int, 4> k_first_runes_at_30 = {12, 10, 5, 14};

// The rune page of `rune` stands on the screen, over a frame with its glyph box.
::testing::AssertionResult shows_rune(Screen const& screen, int rune) {
    RuneRecord const& record = find_rune(rune);
    if (!text_at(screen, {3, 10}, record.heading, 14) ||
        !text_at(screen, {13, 62}, record.page_label, 5))
        return ::testing::AssertionFailure() << "the page of rune " << rune << " is not shown";
    if (count_attribute(screen, {465, 50}, {555, 50}, 14) != 91 ||
        count_attribute(screen, {465, 50}, {465, 162}, 14) != 113)
        return ::testing::AssertionFailure() << "no glyph box";
    if (!text_at(screen, {23, 2}, k_spacebar_prompt, 14))
        return ::testing::AssertionFailure() << "no rune prompt";
    return ::testing::AssertionSuccess();
}

bool outlined(Screen const& screen, Point corner, Point opposite) {
    int const width = opposite.x - corner.x + 1;
    int const height = opposite.y - corner.y + 1;
    return count_attribute(screen, corner, {opposite.x, corner.y}, 14) == width &&
           count_attribute(screen, {corner.x, opposite.y}, opposite, 14) == width &&
           count_attribute(screen, corner, {corner.x, opposite.y}, 14) == height &&
           count_attribute(screen, {opposite.x, corner.y}, opposite, 14) == height;
}

template <std::size_t N>
void expect_intro_text(Screen const& screen, std::array<std::string_view, N> const& lines,
                       Cell first) {
    for (std::size_t i = 0; i < N; ++i)
        EXPECT_TRUE(text_at(screen, {first.row + static_cast<int>(i), first.column}, lines[i], 5));
}

template <std::size_t N>
std::vector<std::size_t> line_lengths(std::array<std::string_view, N> const& lines) {
    std::vector<std::size_t> lengths;
    for (std::string_view line : lines)
        lengths.push_back(line.size());
    return lengths;
}

// The intro texts fill their cells exactly: each line has its own length, not just a limit.
TEST(IntroTexts, HaveTheLineLengthsOfTheirPages) {
    using Lengths = std::vector<std::size_t>;
    EXPECT_EQ(line_lengths(k_one_rune_intro), (Lengths{57, 61, 59, 62, 58, 53, 21}));
    EXPECT_EQ(k_one_rune_intro[4].substr(0, 3).find_first_not_of(' '), 2u);
    EXPECT_EQ(line_lengths(k_three_rune_intro), (Lengths{54, 55, 55, 55, 54, 54, 56, 57, 54, 49}));
    EXPECT_EQ(line_lengths(k_six_rune_intro), (Lengths{62, 65, 67, 61, 49, 59, 60, 11}));
}

class ReadingTest : public ::testing::Test {
protected:
    using Reading = std::function<void(Console&, RuneDraw&)>;

    // Runs the reading with the keys typed ahead; false when the keys ran out first.
    bool run(Reading const& reading, std::string_view keys) {
        platform.add_keys(keys);
        try {
            reading(console, rune_draw);
            return true;
        } catch (PlatformExit const&) {
            return false;
        }
    }
    Screen const& frame(std::size_t n) const { return platform.frames().at(n); }

    RecordingPlatform platform{{}, {12, 0, 30, 0}};
    Console console{platform};
    RuneDraw rune_draw;
};

TEST(ReadingKeysTest, EachReadingTakesOneKeyPerPageAnyKeyWillDo) {
    struct Case {
        char const* name;
        std::function<void(Console&, RuneDraw&)> reading;
        std::size_t waits;
    };
    std::string const keys = {'\0', 27, 'q', 13, '7', 3, ' ', 9, 'x', 'y'};
    for (Case const& c :
         {Case{"one", run_one_rune_reading, 2}, Case{"three", run_three_rune_reading, 4},
          Case{"six", run_six_rune_reading, 7}}) {
        RecordingPlatform short_platform(keys.substr(0, c.waits - 1));
        Console short_console(short_platform);
        RuneDraw short_draw;
        EXPECT_THROW(c.reading(short_console, short_draw), PlatformExit) << c.name;

        // Typed ahead, the keys pass page after page; the reading leaves the rest alone.
        RecordingPlatform platform(keys);
        Console console(platform);
        RuneDraw rune_draw;
        c.reading(console, rune_draw);
        EXPECT_EQ(platform.frames().size(), c.waits) << c.name;
        EXPECT_EQ(platform.keys_left(), keys.size() - c.waits) << c.name;
    }
}

TEST_F(ReadingTest, OneRuneIntroThenTheRuneOverTheGlyphBoxAlone) {
    ASSERT_TRUE(run(run_one_rune_reading, "  "));
    Screen const& intro = frame(0);
    expect_intro_text(intro, k_one_rune_intro, {6, 10});
    EXPECT_TRUE(outlined(intro, {300, 190}, {385, 300}));
    EXPECT_TRUE(text_at(intro, {16, 41}, " GOAL", 5));
    EXPECT_TRUE(text_at(intro, {18, 43}, "VS", 5));
    EXPECT_TRUE(text_at(intro, {20, 40}, "PROBLEM", 5));
    EXPECT_TRUE(text_at(intro, {23, 2}, k_spacebar_prompt, 14));
    EXPECT_EQ(intro.palette()[0], 7);

    Screen const& page = frame(1);
    EXPECT_TRUE(shows_rune(page, k_first_runes_at_30[0]));
    EXPECT_EQ(rune_draw.current_rune_number(), k_first_runes_at_30[0]);
    EXPECT_EQ(count_attribute(page, {290, 180}, {400, 320}, 14), 0) << "goal box left over";
    EXPECT_EQ(read_text(page, {20, 40}, 7), "       ");
}

struct ThreeRuneBox {
    Point outline;
    Point fill_first;
    Point fill_second;
    Cell digit;
    char const* digit_text;
};
constexpr std::array<ThreeRuneBox, 3> k_three_rune_boxes = {{
    {{510, 235}, {511, 236}, {553, 289}, {23, 67}, "1"},
    {{430, 235}, {431, 236}, {474, 289}, {23, 57}, "2"},
    {{350, 235}, {351, 236}, {394, 289}, {23, 47}, "3"},
}};

TEST_F(ReadingTest, ThreeRuneIntroShowsTheBoxesRightToLeft) {
    ASSERT_TRUE(run(run_three_rune_reading, "    "));
    Screen const& intro = frame(0);
    expect_intro_text(intro, k_three_rune_intro, {3, 10});
    for (int x : {150, 300, 450})
        EXPECT_TRUE(outlined(intro, {x, 190}, {x + 85, 300})) << x;
    EXPECT_TRUE(text_at(intro, {18, 21}, " GOAL", 5));
    EXPECT_TRUE(text_at(intro, {18, 40}, "PROBLEM", 5));
    EXPECT_TRUE(text_at(intro, {18, 59}, "YOU NOW", 5));
    EXPECT_TRUE(text_at(intro, {21, 28}, "3", 5));
    EXPECT_TRUE(text_at(intro, {21, 47}, "2", 5));
    EXPECT_TRUE(text_at(intro, {21, 66}, "1", 5));
    EXPECT_TRUE(text_at(intro, {23, 2}, k_spacebar_prompt, 14));
}

TEST_F(ReadingTest, ThreeRuneStepsFillAndNumberThePositionsReachedSoFar) {
    ASSERT_TRUE(run(run_three_rune_reading, "    "));
    for (int step = 1; step <= 3; ++step) {
        Screen const& screen = frame(static_cast<std::size_t>(step));
        SCOPED_TRACE("step " + std::to_string(step));
        EXPECT_TRUE(shows_rune(screen, k_first_runes_at_30[static_cast<std::size_t>(step - 1)]));
        EXPECT_TRUE(text_at(screen, {22, 46}, "Goal", 5));
        EXPECT_TRUE(text_at(screen, {22, 54}, "Problem", 5));
        EXPECT_TRUE(text_at(screen, {22, 64}, "You Now", 5));
        for (int position = 1; position <= 3; ++position) {
            ThreeRuneBox const& box = k_three_rune_boxes[static_cast<std::size_t>(position - 1)];
            SCOPED_TRACE("position " + std::to_string(position));
            EXPECT_TRUE(outlined(screen, box.outline, {box.outline.x + 45, box.outline.y + 56}));
            int const fill_area = (box.fill_second.x - box.fill_first.x + 1) *
                                  (box.fill_second.y - box.fill_first.y + 1);
            bool const reached = position <= step;
            EXPECT_EQ(count_attribute(screen, box.fill_first, box.fill_second, 5),
                      reached ? fill_area : 0);
            // The row above the bottom edge stays empty in every box.
            EXPECT_EQ(
                count_attribute(screen, {box.outline.x + 1, 290}, {box.outline.x + 44, 290}, 0),
                44);
            EXPECT_EQ(read_text(screen, box.digit, 1), reached ? box.digit_text : " ");
            if (reached) {
                EXPECT_TRUE(text_at(screen, box.digit, box.digit_text, 5));
            }
        }
        EXPECT_EQ(count_attribute(screen, {554, 236}, {554, 290}, 0), 55)
            << "position 1 ends at 553";
    }
}

struct SixRuneBox {
    Point outline;
    Cell digit;
    char const* digit_text;
    char const* name;
};
// By position number.
constexpr std::array<SixRuneBox, 6> k_six_rune_boxes = {{
    {{465, 230}, {19, 61}, "1", "Significator"},
    {{505, 230}, {19, 66}, "2", "Crossing"},
    {{485, 275}, {22, 63}, "3", "Foundation"},
    {{420, 230}, {19, 55}, "4", "Past"},
    {{485, 185}, {16, 63}, "5", "Overlooking"},
    {{550, 230}, {19, 71}, "6", "Future"},
}};

TEST_F(ReadingTest, SixRuneIntroShowsTheNumberedCross) {
    ASSERT_TRUE(run(run_six_rune_reading, "       "));
    Screen const& intro = frame(0);
    expect_intro_text(intro, k_six_rune_intro, {2, 5});
    struct IntroBox {
        Point corner;
        Cell digit;
        char const* text;
    };
    for (IntroBox box : {IntroBox{{140, 200}, {17, 21}, "4"},
                         {{200, 200}, {17, 28}, "1"},
                         {{250, 200}, {17, 35}, "2"},
                         {{310, 200}, {17, 42}, "6"},
                         {{225, 130}, {12, 31}, "5"},
                         {{225, 270}, {22, 31}, "3"}}) {
        EXPECT_TRUE(outlined(intro, box.corner, {box.corner.x + 45, box.corner.y + 56}))
            << box.text;
        EXPECT_TRUE(text_at(intro, box.digit, box.text, 5));
    }
    EXPECT_TRUE(text_at(intro, {23, 2}, k_spacebar_prompt, 14));
}

TEST_F(ReadingTest, SixRuneStepsFillOnlyTheirOwnPositionAndNameIt) {
    ASSERT_TRUE(run(run_six_rune_reading, "       "));
    RecordingPlatform oracle_platform({}, {12, 0, 30, 0});
    Console oracle_console(oracle_platform);
    RuneDraw oracle;
    for (int step = 1; step <= 6; ++step) {
        Screen const& screen = frame(static_cast<std::size_t>(step));
        SCOPED_TRACE("step " + std::to_string(step));
        EXPECT_TRUE(shows_rune(screen, oracle.draw_rune_number(oracle_console)));
        std::string const name = k_six_rune_boxes[static_cast<std::size_t>(step - 1)].name;
        EXPECT_EQ(read_text(screen, {19, 20}, 12), name + std::string(12 - name.size(), ' '));
        EXPECT_TRUE(text_at(screen, {19, 20}, name, 5));
        for (int position = 1; position <= 6; ++position) {
            SixRuneBox const& box = k_six_rune_boxes[static_cast<std::size_t>(position - 1)];
            SCOPED_TRACE("position " + std::to_string(position));
            Point const far{box.outline.x + 34, box.outline.y + 40};
            EXPECT_TRUE(outlined(screen, box.outline, far));
            // The corners of the interior tell a filled box from an empty one; the digit sits
            // in the middle.
            int const expected = position == step ? 5 : 0;
            for (Point corner : {Point{box.outline.x + 1, box.outline.y + 1},
                                 {far.x - 1, far.y - 1},
                                 {box.outline.x + 1, far.y - 1},
                                 {far.x - 1, box.outline.y + 1}})
                EXPECT_EQ(screen.attribute(corner), expected) << corner.x << "," << corner.y;
            EXPECT_TRUE(text_at(screen, box.digit, box.digit_text, 5));
        }
    }
    EXPECT_EQ(oracle.draw_rune_number(oracle_console), rune_draw.draw_rune_number(console))
        << "the reading made six draws, no more";
}

TEST_F(ReadingTest, ReadingsContinueOneGeneratorWhereTheLastLeftIt) {
    ASSERT_TRUE(run(run_one_rune_reading, "  "));
    ASSERT_TRUE(run(run_three_rune_reading, "    "));
    EXPECT_TRUE(shows_rune(frame(1), k_first_runes_at_30[0]));
    for (std::size_t step = 1; step <= 3; ++step)
        EXPECT_TRUE(shows_rune(frame(2 + step), k_first_runes_at_30[step])) << step;
}

}  // namespace
}  // namespace runes
