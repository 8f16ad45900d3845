// The rune chart as shown at its key wait: cells, figures, names, captions, and one key taken.
#include "runes/rune_chart.hpp"

#include <gtest/gtest.h>

#include "runes/catalogue.hpp"
#include "support/recording_platform.hpp"
#include "support/screen_text.hpp"

namespace runes {
namespace {

using runes::testing::count_attribute;
using runes::testing::RecordingPlatform;
using runes::testing::text_at;

struct ChartPlace {
    Point corner;
    Cell name;
    std::string_view chart_name;
};

// clang-format off
constexpr ChartPlace k_places[rune_count] = {
//   cell corner   name cell  chart name   rune
    {{35, 12},    {6, 6},    "Fehu"},    // 1
    {{100, 12},   {6, 14},   "Uruz"},    // 2
    {{165, 12},   {6, 21},   "Purisaz"}, // 3
    {{230, 12},   {6, 30},   "Ansuz"},   // 4
    {{295, 12},   {6, 38},   "Raidho"},  // 5
    {{360, 12},   {6, 46},   "Kaunaz"},  // 6
    {{425, 12},   {6, 55},   "Gebo"},    // 7
    {{495, 12},   {6, 63},   "Wunjo"},   // 8
    {{35, 95},    {12, 5},   "Hagalaz"}, // 9
    {{100, 95},   {12, 14},  "Naupiz"},  // 10
    {{165, 95},   {12, 22},  "Isa"},     // 11
    {{230, 95},   {12, 30},  "Jera"},    // 12
    {{295, 95},   {12, 38},  "Eihwaz"},  // 13
    {{360, 95},   {12, 46},  "Pethro"},  // 14
    {{425, 95},   {12, 55},  "Algiz"},   // 15
    {{495, 95},   {12, 63},  "Sowilo"},  // 16
    {{35, 180},   {18, 5},   "Teiwaz"},  // 17
    {{100, 180},  {18, 13},  "Berkana"}, // 18
    {{165, 180},  {18, 22},  "Ehwaz"},   // 19
    {{230, 180},  {18, 30},  "Mannaz"},  // 20
    {{295, 180},  {18, 38},  "Laguz"},   // 21
    {{360, 180},  {18, 46},  "Inguz"},   // 22
    {{425, 180},  {18, 55},  "Dagaz"},   // 23
    {{495, 180},  {18, 63},  "Opila"},   // 24
};
// clang-format on

// A 45 x 56 outline covers 46 x 57 pixels.
constexpr int k_cell_outline_length = 2 * 46 + 2 * 55;

int cell_outline_pixels(Screen const& screen, Point corner, int attribute) {
    Point const far = {corner.x + 45, corner.y + 56};
    return count_attribute(screen, corner, {far.x, corner.y}, attribute) +
           count_attribute(screen, {corner.x, far.y}, far, attribute) +
           count_attribute(screen, {corner.x, corner.y + 1}, {corner.x, far.y - 1}, attribute) +
           count_attribute(screen, {far.x, corner.y + 1}, {far.x, far.y - 1}, attribute);
}

class RuneChart : public ::testing::Test {
protected:
    // Shows the chart with these keys queued; the screen it presented at its wait.
    Screen const& show_with_keys(std::string_view keys) {
        platform.add_keys(keys);
        show_rune_chart(console);
        EXPECT_EQ(platform.frames().size(), 1u);
        return platform.frames().front();
    }

    RecordingPlatform platform;
    Console console{platform};
};

TEST_F(RuneChart, CellsAreLightCyanOutlinesAtTheirCorners) {
    Screen const& chart = show_with_keys(" ");
    for (int number = 1; number <= rune_count; ++number) {
        SCOPED_TRACE(number);
        Point const corner = k_places[number - 1].corner;
        EXPECT_EQ(chart_cell_corner(number), corner);
        EXPECT_EQ(cell_outline_pixels(chart, corner, 11), k_cell_outline_length);
        EXPECT_EQ(chart.attribute({corner.x - 1, corner.y}), 0);
        EXPECT_EQ(chart.attribute({corner.x + 46, corner.y + 56}), 0);
    }
    // Nothing else on the chart is light cyan, so no figure has touched an outline.
    EXPECT_EQ(count_attribute(chart, {0, 0}, {639, 349}, 11), rune_count * k_cell_outline_length);
    EXPECT_EQ(chart.palette()[0], 7);
}

TEST_F(RuneChart, FiguresAreMagentaInsideTheirCells) {
    Screen const& chart = show_with_keys(" ");
    int figure_pixels = 0;
    for (int number = 1; number <= rune_count; ++number) {
        SCOPED_TRACE(number);
        Point const corner = k_places[number - 1].corner;
        for (Stroke const& stroke : find_rune(number).chart_strokes) {
            EXPECT_EQ(chart.attribute(stroke.first), 5);
            EXPECT_EQ(chart.attribute(stroke.second), 5);
        }
        figure_pixels +=
            count_attribute(chart, {corner.x + 1, corner.y + 1}, {corner.x + 44, corner.y + 55}, 5);
    }
    // Text rows 1-5, 7-11 and 13-17 hold the three rows of cells and no text: every magenta
    // pixel there must lie inside a cell.
    int band_pixels = 0;
    for (int first_row : {1, 7, 13})
        band_pixels += count_attribute(chart, {0, (first_row - 1) * k_cell_height},
                                       {639, (first_row + 4) * k_cell_height - 1}, 5);
    EXPECT_EQ(band_pixels, figure_pixels);
    // Runes 12 and 16 show figures of their own: an upright through a diamond, a zigzag.
    EXPECT_EQ(chart.attribute({252, 100}), 5);
    EXPECT_EQ(chart.attribute({240, 119}), 5);
    EXPECT_EQ(chart.attribute({505, 115}), 5);
}

TEST_F(RuneChart, NamesCaptionsAndPromptStandInTheirCells) {
    Screen const& chart = show_with_keys(" ");
    for (ChartPlace const& place : k_places)
        EXPECT_TRUE(text_at(chart, place.name, place.chart_name, 5));
    EXPECT_TRUE(text_at(chart, {20, 15}, "A graphic presentation of the 24 Runes,", 5));
    EXPECT_TRUE(text_at(chart, {21, 15}, "    Left to Right, Top to Bottom", 5));
    EXPECT_TRUE(text_at(chart, {23, 2}, "Press spacebar to continue", 14));
    EXPECT_EQ(console.screen().text_colour(), 14);
}

TEST_F(RuneChart, AnyOneKeyEndsThePage) {
    for (unsigned char key : {'q', '\r', '\0'}) {
        RecordingPlatform keys;
        keys.add_key(key);
        keys.add_keys("x");
        Console key_console(keys);
        show_rune_chart(key_console);
        EXPECT_EQ(keys.frames().size(), 1u) << int(key);
        EXPECT_EQ(keys.keys_left(), 1u) << int(key);
    }
}

}  // namespace
}  // namespace runes
