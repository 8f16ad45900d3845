// The game in the Windows console or Windows Terminal: virtual terminal output of the same cell
// picture as on Linux (Braille in Windows Terminal, box and block characters elsewhere), keys
// from the console's key events with processed input off. Built by the Windows entry file for --terminal.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "display/clock.hpp"
#include "display/idle_exit.hpp"
#include "display/platform.hpp"
#include "platform/terminal/terminal_picture.hpp"
#include "platform/terminal/terminal_traits.hpp"
#include "platform/windows/console_cells.hpp"
#include "platform/windows/console_keys.hpp"
#include "platform/windows/console_session.hpp"

namespace runes {

// What the console shows: Windows Terminal (WT_SESSION set) has Braille in its font, the classic
// console's fonts have the box and block characters; 24-bit colour unless NO_COLOR asks for none.
TerminalTraits console_traits(bool windows_terminal, bool no_colour);
TerminalTraits console_traits_from_environment();

class ConsolePlatform final : public Platform {
public:
    // Throws PlatformExit when standard input and output are not the console. With an idle
    // exit, a wait for a key that long ends the game.
    ConsolePlatform(Clock clock, ConsoleSession& session,
                    std::optional<IdleExit> idle_exit = std::nullopt);
    ~ConsolePlatform() override;
    ConsolePlatform(ConsolePlatform const&) = delete;
    ConsolePlatform& operator=(ConsolePlatform const&) = delete;

    void enter_graphics() override;
    void present(Screen const& screen) override;
    unsigned char next_key() override;
    TimeOfDay time_of_day() override { return m_clock.now(); }

private:
    void take_console();
    void release_console();
    bool size_changed();
    std::optional<RowLayout> layout() const;
    void redraw_everything();
    void wait_for_input();
    void read_input();
    void take_codes(std::string const& codes);
    void write(std::string const& bytes);
    void check_closed() const;

    Clock m_clock;
    IdleTimer m_idle;
    ConsoleSession& m_session;
    void* m_input;
    void* m_output;
    void* m_wake;            // set by the session's control handler
    void* m_session_window;  // hidden, for the end of the user's session
    TerminalTraits m_traits;
    PictureReader m_reader;
    PictureEncoder m_encoder;
    ConsoleKeyTranslator m_translator;
    std::optional<TerminalPicture> m_picture;  // the last screen presented
    std::deque<unsigned char> m_keys;
    bool m_cells_only;                    // Wine's console
    std::optional<ConsoleCells> m_cells;  // its screen buffer, while the game has it
    bool m_taken = false;
    bool m_showing_message = false;  // the console is too small for the picture
    int m_rows = 0;                  // the console's, once asked
    int m_columns = 0;
};

}  // namespace runes
