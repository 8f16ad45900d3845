/*
 * Runs the whole program against a recording platform that is fed a script of keys, then examines
 * the screens it recorded. Each page waits for one key, and a wait that finds the script empty
 * ends the run with a PlatformExit, so a test stops the program wherever its keys stop. A run
 * ended that way has recorded one frame more than the keys it took. The later tests attach an
 * observer and check which readings it hears of, and that the pages stay the same with it.
 */
#include "shell/program.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display/cell_reader.hpp"
#include "support/recording_platform.hpp"
#include "support/screen_text.hpp"

namespace runes {
namespace {

using runes::testing::count_attribute;
using runes::testing::RecordingPlatform;
using runes::testing::text_at;

// Two texts far apart, the heading and the prompt, must both be in place, so a page drawn only in
// part does not pass for the menu.
bool shows_menu(Screen const& screen) {
    return text_at(screen, {4, 23}, "RUNES - A FUN & INTERESTING GAME", 5) &&
           text_at(screen, {21, 24}, "MAKE YOUR SELECTION HERE -->", 5);
}

bool shows_invalid_selection(Screen const& screen) {
    return text_at(screen, {10, 10}, "PLEASE SELECT ONLY 1, 2, 3, 4, 5, 6 OR 7 !", 5) &&
           text_at(screen, {20, 10}, "Press spacebar to return to MENU", 14);
}

class ProgramTest : public ::testing::Test {
protected:
    // Returns 0 when run() comes back by itself and the status carried by PlatformExit otherwise.
    // The program is local to this call, so both ways out copy its quit flag into the fixture
    // before it is gone.
    int run_with(std::string_view keys) {
        platform.add_keys(keys);
        Program program(console);
        try {
            program.run();
            quit_flag = program.quit_flag();
            return 0;
        } catch (PlatformExit const& exit) {
            quit_flag = program.quit_flag();
            return exit.exit_status();
        }
    }
    // Frames count from 0 in the order shown: 0 is the title, 1 the chart, 2 the first menu.
    Screen const& frame(std::size_t n) const { return platform.frames().at(n); }

    // Declared before the console, which is built from it: members are constructed in the order of
    // their declaration.
    RecordingPlatform platform;
    Console console{platform};
    // Starts at a value the tests never expect, so a run that failed to set it cannot look like 0
    // or 1.
    float quit_flag = -1;
};

TEST_F(ProgramTest, StartsWithTitleThenChartThenTheMenu) {
    // The two spaces leave the title and the chart. The menu's wait then finds no key, which gives
    // three frames for two keys.
    EXPECT_EQ(run_with("  "), runes::testing::k_keys_ran_out);
    ASSERT_EQ(platform.frames().size(), 3u);
    EXPECT_EQ(platform.graphics_entered(), 1);
    Screen const& title = frame(0);
    EXPECT_TRUE(text_at(title, {7, 14}, "                  RUNE ORVEX!", 5));
    EXPECT_TRUE(text_at(title, {23, 2}, "Press spacebar to continue", 14));
    EXPECT_EQ(title.palette()[0], 7);
    EXPECT_TRUE(text_at(frame(1), {20, 15}, "A graphic presentation of the 24 Runes,", 5));
    EXPECT_TRUE(shows_menu(frame(2)));
    EXPECT_EQ(quit_flag, 0.0f);
}

TEST_F(ProgramTest, MenuPageHasBothFramesAndAllEntries) {
    run_with("  ");
    Screen const& menu = frame(2);
    // Both end points count, so the side from 3 to 347 has 347 - 3 + 1 = 345 pixels. One upright
    // and one level side is checked for each of the two frames.
    EXPECT_EQ(count_attribute(menu, {3, 3}, {3, 347}, 14), 345);
    EXPECT_EQ(count_attribute(menu, {3, 347}, {637, 347}, 14), 635);
    EXPECT_EQ(count_attribute(menu, {130, 10}, {130, 330}, 14), 321);
    EXPECT_EQ(count_attribute(menu, {130, 330}, {500, 330}, 14), 371);
    char const* const entries[] = {"1.-> HOW TO USE THIS GAME",
                                   "2.-> 1-RUNE READING",
                                   "3.-> 3-RUNE READING",
                                   "4.-> 6-RUNE READING",
                                   "5.-> BIBLIOGRAPHY",
                                   "6.-> HISTORY",
                                   "7.-> EXIT"};
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(text_at(menu, {7 + 2 * i, 27}, entries[i], 5));
}

TEST_F(ProgramTest, EveryKeyThatSelectsNoEntryShowsTheInvalidSelectionPage) {
    std::string keys = "  ";
    // Built from a list of characters because a string literal would end at the zero byte. The
    // keys 0 and 8 lie just outside the valid 1 to 7.
    std::string const wrong = {'0', '8', '9', 'a', 'Z', ' ', 13, 27, 0, 3, 8, 9, '\xFF'};
    // The x answers the invalid selection page and brings the menu back. The braces matter: they
    // make a string of these two characters, while parentheses would take the key's code as a
    // count of x's.
    for (char key : wrong)
        keys += std::string{key, 'x'};
    EXPECT_EQ(run_with(keys), runes::testing::k_keys_ran_out);
    // title, chart, then menu / invalid page pairs, and the menu once more at the end
    ASSERT_EQ(platform.frames().size(), 2 + 2 * wrong.size() + 1);
    // The pairs start at frame 2: key 0 has its menu at 2 and its invalid page at 3, key 1 at 4
    // and 5. The menu after the last pair is checked on its own below.
    for (std::size_t i = 0; i < wrong.size(); ++i) {
        EXPECT_TRUE(shows_menu(frame(2 + 2 * i))) << "before key " << int(wrong[i]);
        EXPECT_TRUE(shows_invalid_selection(frame(3 + 2 * i))) << "key " << int(wrong[i]);
    }
    EXPECT_TRUE(shows_menu(platform.frames().back()));
    EXPECT_EQ(quit_flag, 0.0f);
}

TEST_F(ProgramTest, SevenShowsTheExitPageAndItsKeyEndsTheProgram) {
    // The 7 opens the exit page and the x leaves it, although the page asks for the spacebar. Here
    // run() returns by itself, so no further wait adds a frame.
    EXPECT_EQ(run_with("  7x"), 0);
    ASSERT_EQ(platform.frames().size(), 4u);
    Screen const& exit_page = frame(3);
    EXPECT_TRUE(
        text_at(exit_page, {5, 10}, "Thank you for playing Rune Orvex!  If you enjoyed it,", 5));
    EXPECT_TRUE(text_at(exit_page, {21, 10}, "developing more exciting Orvex! games!!!!!", 5));
    EXPECT_TRUE(text_at(exit_page, {23, 2}, "Press spacebar to EXIT", 14));
    EXPECT_EQ(quit_flag, 1.0f);
    EXPECT_EQ(platform.keys_left(), 0u);
}

TEST_F(ProgramTest, TypeAheadIsTakenByLaterWaitsInOrder) {
    EXPECT_EQ(run_with("  8q7 leftover"), 0);
    EXPECT_TRUE(shows_invalid_selection(frame(3)));
    EXPECT_TRUE(shows_menu(frame(4)));
    // The blank after the 7 answers the exit page, so of the nine characters in " leftover" eight
    // stay unread.
    EXPECT_EQ(platform.keys_left(), std::string(" leftover").size() - 1);
}

TEST_F(ProgramTest, EachEntryRunsItsPagesAndReturnsToTheMenu) {
    struct Case {
        char key;
        int waits;  // key waits of the entry's pages
    };
    for (Case c : {Case{'1', 1}, {'2', 2}, {'3', 4}, {'4', 7}, {'5', 2}, {'6', 2}}) {
        // A new platform for each entry, so that its frames count from the title again.
        RecordingPlatform entry_platform;
        Console entry_console(entry_platform);
        entry_platform.add_keys("  ");
        entry_platform.add_key(static_cast<unsigned char>(c.key));
        entry_platform.add_keys(std::string(static_cast<std::size_t>(c.waits), ' '));
        Program program(entry_console);
        EXPECT_THROW(program.run(), PlatformExit);
        // This line is what tests the number of waits, as the frame count follows the keys taken.
        // With one key too few an entry's page would be last, with one too many the invalid
        // selection page.
        EXPECT_TRUE(shows_menu(entry_platform.frames().back())) << c.key;
        // title, chart, menu, the entry's pages, the menu again
        EXPECT_EQ(entry_platform.frames().size(), 4u + static_cast<std::size_t>(c.waits)) << c.key;
    }
}

class ReadingLog final : public ReadingObserver {
public:
    void reading_finished(Reading const& reading) override { readings.push_back(reading); }
    std::vector<Reading> readings;
};

// After the title and chart, the entries 2, 3 and 4 get their 2, 4 and 7 keys in full. The final 3
// gets three of its four, so its reading is never reported.
TEST(ProgramObserver, HearsOfEachReadingOnceAfterTheKeyOfItsLastStep) {
    // Menu keys 2, 3 and 4 with their pages' keys, then a three-rune reading left on its last page.
    RecordingPlatform platform("  2  3    4       3   ");
    Console console(platform);
    ReadingLog log;
    Program program(console, &log);
    EXPECT_THROW(program.run(), PlatformExit);
    // At 30 seconds the run's draws are 12, 10, 5, 14, 10, 6, 12, 17, 9, 9, ...
    std::vector<Reading> const expected = {
        {ReadingKind::one_rune, {12}},
        {ReadingKind::three_rune, {10, 5, 14}},
        {ReadingKind::six_rune, {10, 6, 12, 17, 9, 9}},
    };
    // The readings take the draws in turn: the first one, the next three, then six more, and a
    // rune may come twice in one reading. Comparing whole lists also fails on a repeated report or
    // on one for the unfinished reading.
    EXPECT_EQ(log.readings, expected);
}

TEST(ProgramObserver, PagesAndKeysAreTheSameWithOrWithoutAnObserver) {
    // Visits each menu entry, with a 9 for the invalid selection page, and ends with 7 and its
    // key, so both runs return without an exception.
    std::string const keys = "  2  3    4       1 5  6  9 7 ";
    RecordingPlatform plain(keys);
    RecordingPlatform observed(keys);
    Console plain_console(plain);
    Console observed_console(observed);
    ReadingLog log;
    Program(plain_console).run();
    Program(observed_console, &log).run();
    // Equal counts are required first, since the loop uses one index for both lists of frames.
    ASSERT_EQ(plain.frames().size(), observed.frames().size());
    for (std::size_t i = 0; i < plain.frames().size(); ++i)
        EXPECT_TRUE(std::ranges::equal(plain.frames()[i].pixels(), observed.frames()[i].pixels()))
            << "page " << i;
    // One each from the entries 2, 3 and 4; the other pages report nothing.
    EXPECT_EQ(log.readings.size(), 3u);
}

}  // namespace
}  // namespace runes
