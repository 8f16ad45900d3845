// The rune page drawn over an empty screen and over a reading frame: figure, texts, no waiting.
#include "runes/rune_page.hpp"

#include <gtest/gtest.h>

#include "runes/catalogue.hpp"
#include "support/recording_platform.hpp"
#include "support/screen_text.hpp"

namespace runes {
namespace {

using runes::testing::count_attribute;
using runes::testing::RecordingPlatform;
using runes::testing::text_at;

constexpr Point k_box_top_left = {465, 50};
constexpr Point k_box_bottom_right = {555, 162};

// Pixels on the glyph box's outline that hold `attribute`.
int outline_pixels(Screen const& screen, int attribute) {
    Point const a = k_box_top_left;
    Point const b = k_box_bottom_right;
    return count_attribute(screen, a, {b.x, a.y}, attribute) +
           count_attribute(screen, {a.x, b.y}, b, attribute) +
           count_attribute(screen, {a.x, a.y + 1}, {a.x, b.y - 1}, attribute) +
           count_attribute(screen, {b.x, a.y + 1}, {b.x, b.y - 1}, attribute);
}
constexpr int k_outline_length = 2 * 91 + 2 * 111;

// True when nothing at all is drawn on the row left of the glyph box.
bool text_side_blank(Screen const& screen, int row) {
    Point const a = {0, (row - 1) * k_cell_height};
    Point const b = {k_box_top_left.x - 1, row * k_cell_height - 1};
    return count_attribute(screen, a, b, 0) == (b.x + 1) * k_cell_height;
}

class RunePage : public ::testing::Test {
protected:
    // No keys: a page that waited would end the test with PlatformExit.
    RecordingPlatform platform;
    Console console{platform};

    void draw_empty_screen() {
        console.clear_screen();
        console.set_mode();
        console.set_colour(5, 7);
    }
    // What a one-rune reading draws before it shows the page.
    void draw_reading_frame() {
        draw_empty_screen();
        console.set_pixel(k_box_top_left, 14);
        console.draw_path("R90D112L90U112");
    }
    Screen const& screen() const { return console.screen(); }
};

TEST_F(RunePage, FirstRuneOverAReadingFrameLeavesTheFrameAndDoesNotWait) {
    draw_reading_frame();
    show_rune_page(console, 1);
    EXPECT_TRUE(platform.frames().empty());
    EXPECT_EQ(outline_pixels(screen(), 14), k_outline_length);
    EXPECT_EQ(screen().attribute({500, 150}), 5);
    EXPECT_EQ(screen().attribute({500, 60}), 5);
    EXPECT_EQ(screen().attribute({535, 65}), 5);
    EXPECT_EQ(screen().attribute({535, 85}), 5);
    EXPECT_TRUE(text_at(screen(), {3, 10}, "1.Possessions ", 14));
    RuneRecord const& fehu = find_rune(1);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(text_at(screen(), {5 + i, 5}, fehu.meaning[i], 5));
    for (int row = 11; row <= 12; ++row)
        EXPECT_TRUE(text_side_blank(screen(), row)) << row;
    EXPECT_TRUE(text_at(screen(), {13, 62}, "FEHU", 5));
    EXPECT_TRUE(text_at(screen(), {23, 2}, "Press spacebar to continue", 14));
    EXPECT_EQ(screen().text_colour(), 14);
}

TEST_F(RunePage, OnAnEmptyScreenTheGlyphHasNoBoxAroundIt) {
    draw_empty_screen();
    show_rune_page(console, 7);
    EXPECT_EQ(outline_pixels(screen(), 0), k_outline_length);
    EXPECT_EQ(screen().attribute({475, 60}), 5);
    EXPECT_EQ(screen().attribute({545, 60}), 5);
    EXPECT_EQ(count_attribute(screen(), k_box_top_left, k_box_bottom_right, 14), 0);
}

TEST_F(RunePage, EveryRuneShowsItsRecordInItsPlaces) {
    for (int number = 1; number <= rune_count; ++number) {
        SCOPED_TRACE(number);
        draw_reading_frame();
        show_rune_page(console, number);
        RuneRecord const& rune = find_rune(number);
        EXPECT_TRUE(text_at(screen(), {3, 10}, rune.heading, 14));
        int const lines = static_cast<int>(rune.meaning.size());
        for (int i = 0; i < lines; ++i)
            EXPECT_TRUE(text_at(screen(), {5 + i, 5}, rune.meaning[i], 5));
        for (int row = 5 + lines; row <= 12; ++row)
            EXPECT_TRUE(text_side_blank(screen(), row));
        EXPECT_TRUE(text_at(screen(), {13, 62}, rune.page_label, 5));
        for (Stroke const& stroke : rune.glyph_strokes) {
            EXPECT_EQ(screen().attribute(stroke.first), 5);
            EXPECT_EQ(screen().attribute(stroke.second), 5);
        }
        EXPECT_EQ(outline_pixels(screen(), 14), k_outline_length);
    }
    EXPECT_TRUE(platform.frames().empty());
}

TEST_F(RunePage, LongestAndShortestTextsAndTheLabelsThatDifferFromTheChart) {
    draw_reading_frame();
    show_rune_page(console, 15);
    EXPECT_TRUE(text_at(screen(), {3, 10}, "15.Protection", 14));
    EXPECT_TRUE(text_at(screen(), {13, 5}, find_rune(15).meaning[8], 5));
    EXPECT_TRUE(text_at(screen(), {13, 62}, "ALGIZ", 5));
    for (int number : {8, 14}) {
        draw_reading_frame();
        show_rune_page(console, number);
        EXPECT_TRUE(text_at(screen(), {8, 5}, find_rune(number).meaning[3], 5));
        for (int row = 9; row <= 13; ++row)
            EXPECT_TRUE(text_side_blank(screen(), row)) << row;
    }
    EXPECT_TRUE(text_at(screen(), {13, 62}, "PERTHRO", 5));
    draw_reading_frame();
    show_rune_page(console, 5);
    EXPECT_TRUE(text_at(screen(), {13, 62}, "RAIDO", 5));
}

}  // namespace
}  // namespace runes
