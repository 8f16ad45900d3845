// The console's traits, its colours, and its control events while the game plays: Ctrl+C and
// Ctrl+Break become keys, and wake the key wait.
#include <gtest/gtest.h>

#include <windows.h>

#include "platform/windows/console_cells.hpp"
#include "platform/windows/console_platform.hpp"
#include "platform/windows/console_session.hpp"

namespace runes {
namespace {

TEST(ConsoleTraits, BrailleInWindowsTerminalBoxesElsewhereAndColourUnlessAskedForNone) {
    EXPECT_EQ(character_set(console_traits(true, false)), CharacterSet::braille);
    EXPECT_EQ(character_set(console_traits(false, false)), CharacterSet::console);
    EXPECT_EQ(console_traits(false, false).colours, ColourDepth::truecolour);
    EXPECT_EQ(console_traits(true, true).colours, ColourDepth::none);
    EXPECT_EQ(input_encoding(console_traits(false, false)), InputEncoding::utf8);
}

TEST(ConsoleCells, TheGamesColoursAreTheConsolesNearestOnes) {
    Rgb const grey{0xAA, 0xAA, 0xAA};
    EXPECT_EQ(console_attribute({0xAA, 0x00, 0xAA}, grey), FOREGROUND_RED | FOREGROUND_BLUE |
                                                               BACKGROUND_RED | BACKGROUND_GREEN |
                                                               BACKGROUND_BLUE);
    EXPECT_EQ(console_attribute({0xFF, 0xFF, 0x55}, {0, 0, 0}),
              FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY);
    EXPECT_EQ(console_attribute({0x55, 0xFF, 0xFF}, {0, 0, 0xAA}),
              FOREGROUND_GREEN | FOREGROUND_BLUE | FOREGROUND_INTENSITY | BACKGROUND_BLUE);
}

TEST(ConsoleSession, WhileTheGamePlaysCtrlCAndCtrlBreakAreKeysThatWakeTheWait) {
    ConsoleSession session;
    HANDLE const wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    session.start_playing(wake);
    EXPECT_TRUE(session.handle(CTRL_C_EVENT));
    EXPECT_TRUE(session.handle(CTRL_BREAK_EVENT));
    EXPECT_EQ(WaitForSingleObject(wake, 0), WAIT_OBJECT_0);
    EXPECT_EQ(session.take_control_key(), 3);
    EXPECT_EQ(session.take_control_key(), 0);
    EXPECT_EQ(session.take_control_key(), std::nullopt);
    EXPECT_FALSE(session.closed());
    session.stop_playing();
    // Outside the game Ctrl+C ends the run, as the system would.
    EXPECT_FALSE(session.handle(CTRL_C_EVENT));
    EXPECT_EQ(session.take_control_key(), std::nullopt);
    CloseHandle(wake);
}

}  // namespace
}  // namespace runes
