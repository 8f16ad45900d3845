// The joining rule on small screens, each a fault it must not make; the whole game's transcript
// (tests/platform/text) holds the rule on every page.
#include "display/screen_reading.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/drawing.hpp"

namespace runes {
namespace {

struct Text {
    int row;
    int column;
    int colour;
    std::string text;
};

Screen screen_with(std::vector<Text> const& texts) {
    Screen screen;
    screen.set_mode();
    for (Text const& text : texts) {
        screen.set_colour(text.colour, 7);
        screen.locate(text.row, text.column);
        screen.print_text(text.text);
    }
    return screen;
}

using Lines = std::vector<std::string>;

// Running text: 40 characters or more.
std::string const k_long_a = "aaaa aaaa aaaa aaaa aaaa aaaa aaaa aaaa aa";
std::string const k_long_b = "bbbb bbbb bbbb bbbb bbbb bbbb bbbb bbbb bb";

TEST(ScreenReading, RowsSplitIntoRunsAndRunsJoinIntoParagraphs) {
    struct Case {
        char const* what;
        std::vector<Text> texts;
        Lines lines;
    };
    Case const cases[] = {
        {"two blanks stay inside a run, three split it",
         {{2, 5, 5, "One.  Two.   Three"}},
         {"One.  Two.", "Three"}},
        {"a change of colour splits a run, even without a blank",
         {{23, 2, 14, "Press"}, {23, 7, 5, "3"}},
         {"Press", "3"}},
        {"a paragraph: its first line indented, the rest not",
         {{2, 8, 5, k_long_a}, {3, 5, 5, k_long_b}, {4, 5, 5, "end."}},
         {k_long_a + " " + k_long_b + " end."}},
        {"once the paragraph's lines have a column, an indented line starts a new paragraph",
         {{2, 8, 5, k_long_a}, {3, 5, 5, k_long_b}, {4, 8, 5, k_long_a}, {5, 5, 5, "end."}},
         {k_long_a + " " + k_long_b, k_long_a + " end."}},
        {"an entry: its first line out, the rest indented by three",
         {{10, 10, 5, k_long_a}, {11, 13, 5, k_long_b}, {12, 13, 5, "x."},
          {13, 10, 5, k_long_b}, {14, 13, 5, "y."}},
         {k_long_a + " " + k_long_b + " x.", k_long_b + " y."}},
        {"a short line ends its paragraph: names and an address stand alone",
         {{13, 20, 5, "Orvex! Games"}, {14, 20, 5, "42 Pebblestone Lane"}},
         {"Orvex! Games", "42 Pebblestone Lane"}},
        {"rows apart or in another colour do not join",
         {{2, 5, 14, k_long_a}, {3, 5, 5, k_long_b}, {5, 5, 5, k_long_a}},
         {k_long_a, k_long_b, k_long_a}},
        {"a line far to the right of the one above is no part of it",
         {{9, 5, 5, k_long_a}, {10, 20, 5, k_long_b}},
         {k_long_a, k_long_b}},
        {"a word split by a hyphen joins up without a blank",
         {{5, 5, 5, k_long_a + " self-"}, {6, 5, 5, "transformation."}},
         {k_long_a + " self-transformation."}},
    };
    for (Case const& c : cases)
        EXPECT_EQ(read_screen_lines(screen_with(c.texts)), c.lines) << c.what;
}

// A rune page over its frame: the heading above the glyph box, the meaning beside it, the page
// label under it and a prompt at the bottom left.
Screen rune_page_like() {
    Screen screen = screen_with({{3, 10, 14, "1.Possessions "},
                                 {5, 5, 5, k_long_a},
                                 {6, 5, 5, "end."},
                                 {13, 62, 5, "FEHU"},
                                 {23, 2, 14, "Press spacebar to continue"}});
    draw_line(screen, {465, 50}, {555, 162}, 14, LineKind::box);
    return screen;
}

TEST(ScreenReading, ACaptionIsReadWherePictureBeginsAndTextBesideItAfter) {
    EXPECT_EQ(read_screen_lines(rune_page_like()),
              (Lines{"1.Possessions", "FEHU", k_long_a + " end.", "Press spacebar to continue"}));
    // A text under a picture that starts left of it is no caption: the prompt under the
    // three large boxes stays last.
    Screen boxes = screen_with({{18, 22, 5, "GOAL"}, {23, 2, 14, "Press spacebar to continue"}});
    draw_line(boxes, {150, 190}, {235, 300}, 14, LineKind::box);
    EXPECT_EQ(read_screen_lines(boxes), (Lines{"GOAL", "Press spacebar to continue"}));
    // Under a caption, within its columns, the reading goes on with the caption: the digit under
    // a position's label comes with it, before the prompt on the same row.
    Screen frame = screen_with({{22, 46, 5, "Goal"}, {23, 47, 5, "3"},
                                {23, 2, 14, "Press spacebar to continue"}});
    draw_line(frame, {350, 235}, {395, 291}, 14, LineKind::box);
    EXPECT_EQ(read_screen_lines(frame), (Lines{"Goal", "3", "Press spacebar to continue"}));
}

TEST(ScreenReading, ThePicturesWordsComeFirstUntilTheScreenIsCleared) {
    Screen screen = rune_page_like();
    screen.describe_picture("Position 2 of 3: Problem");
    EXPECT_EQ(read_screen_lines(screen).front(), "Position 2 of 3: Problem");
    screen.clear_screen();
    EXPECT_EQ(read_screen_lines(screen), Lines{});
}

}  // namespace
}  // namespace runes
