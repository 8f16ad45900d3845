// The game in a terminal: raw keys through the key decoder, the picture as text and Braille
// cells, the terminal given back as it was on every way out. Built by the POSIX entry file.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/clock.hpp"
#include "display/idle_exit.hpp"
#include "display/platform.hpp"
#include "platform/posix/signal_pipe.hpp"
#include "platform/terminal/key_decoder.hpp"
#include "platform/terminal/terminal_output.hpp"
#include "platform/terminal/terminal_picture.hpp"
#include "platform/terminal/terminal_traits.hpp"

struct termios;

namespace runes {

inline constexpr int k_standard_input_fd = 0;
inline constexpr int k_standard_output_fd = 1;

// Standard input and output are both terminals, so the game can be played right there.
bool standard_streams_are_terminals();

class TerminalPlatform final : public Platform {
public:
    // Reads keys from input_fd and draws on output_fd, normally the same terminal; with an idle
    // exit, a wait for a key that long ends the game.
    TerminalPlatform(int input_fd, int output_fd, TerminalTraits traits, Clock clock,
                     std::optional<IdleExit> idle_exit = std::nullopt);
    ~TerminalPlatform() override;
    TerminalPlatform(TerminalPlatform const&) = delete;
    TerminalPlatform& operator=(TerminalPlatform const&) = delete;

    void enter_graphics() override;
    void present(Screen const& screen) override;
    unsigned char next_key() override;
    TimeOfDay time_of_day() override { return m_clock.now(); }

    // What the terminal was found to take, once the game has taken it.
    TerminalTraits const& traits() const { return m_traits; }

private:
    enum class Hold { not_yet, taken, stopped, released };

    void take_terminal();
    void ask_the_terminal();
    void release_terminal(Hold next = Hold::released);
    void collect_signals();
    void process_signals();
    void stop_until_continued();
    [[noreturn]] void end_by_signal(int signal);
    void query_size();
    std::optional<RowLayout> layout() const;
    void redraw_everything();
    void wait_for_input();
    void read_input();
    enum class Typed { for_the_game, at_the_message };
    void read_waiting_input(Typed typed);
    void refuse_keys(std::span<std::uint8_t const> bytes);
    std::span<std::uint8_t> without_late_answer(std::span<std::uint8_t> bytes);
    void write_picture_bytes(std::string const& bytes);

    int m_input;
    TerminalTraits m_traits;
    Clock m_clock;
    IdleTimer m_idle;
    SignalPipe m_signals;
    FaultGuard m_faults;  // gives the terminal back on a fault, while it is taken
    std::vector<int> m_pending_signals;
    TerminalOutput m_output;
    KeyDecoder m_decoder;
    KeyDecoder m_refused;  // keys typed while the terminal is too small: only q counts
    PictureReader m_reader;
    PictureEncoder m_encoder;
    std::optional<TerminalPicture> m_picture;  // the last screen presented
    std::unique_ptr<termios> m_saved_modes;
    Hold m_hold = Hold::not_yet;
    bool m_showing_message = false;     // the terminal is too small for the picture
    bool m_answer_outstanding = false;  // the terminal was asked and did not answer in time
    int m_rows = k_text_rows;
    int m_columns = k_text_columns;
};

}  // namespace runes
