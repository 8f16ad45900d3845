// The game in a terminal: raw keys through the key decoder, the picture as text and Braille
// cells, the terminal given back as it was on every way out. Built by shell/main.
#pragma once

#include <memory>
#include <optional>

#include "platform/clock.hpp"
#include "platform/key_decoder.hpp"
#include "display/platform.hpp"
#include "platform/signal_pipe.hpp"
#include "platform/terminal_picture.hpp"

struct termios;

namespace runes {

inline constexpr int k_standard_input_fd = 0;
inline constexpr int k_standard_output_fd = 1;

struct TerminalTraits {
    CharacterSet characters = CharacterSet::utf8;
    ColourDepth colours = ColourDepth::standard16;
    InputEncoding input = InputEncoding::utf8;
};

// UTF-8 when LC_ALL, LC_CTYPE or LANG (the first one set) names it; 24-bit colour when
// COLORTERM announces it.
TerminalTraits terminal_traits_from_environment();

// Standard input and output are both terminals, so the game can be played right there.
bool standard_streams_are_terminals();

class TerminalPlatform final : public Platform {
public:
    // Reads keys from input_fd and draws on output_fd, normally the same terminal.
    TerminalPlatform(int input_fd, int output_fd, TerminalTraits traits, Clock clock);
    ~TerminalPlatform() override;
    TerminalPlatform(TerminalPlatform const&) = delete;
    TerminalPlatform& operator=(TerminalPlatform const&) = delete;

    void enter_graphics() override;
    void present(Screen const& screen) override;
    unsigned char next_key() override;
    TimeOfDay time_of_day() override { return m_clock.now(); }

private:
    enum class Hold { not_yet, taken, stopped, released };

    void take_terminal();
    void release_terminal(Hold next = Hold::released);
    void process_signals();
    void stop_until_continued();
    [[noreturn]] void end_by_signal(int signal);
    void query_size();
    bool too_small() const;
    void redraw_everything();
    void wait_for_input();
    void read_input();
    void write_or_fail(std::string const& bytes);
    bool write_all(std::string const& bytes);

    int m_input;
    int m_output;
    TerminalTraits m_traits;
    Clock m_clock;
    SignalPipe m_signals;
    KeyDecoder m_decoder;
    PictureEncoder m_encoder;
    std::optional<TerminalPicture> m_picture;
    std::unique_ptr<termios> m_saved_modes;
    Hold m_hold = Hold::not_yet;
    int m_rows = k_text_rows;
    int m_columns = k_text_columns;
};

}  // namespace runes
