// The game in plain lines, for screen readers, Braille displays, Emacs' shell, serial lines and
// connections without a terminal: each page once as the lines of its words in reading order,
// keys as typed lines. Portable: each system hands it its standard input and output as streams.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/clock.hpp"
#include "display/idle_exit.hpp"
#include "display/platform.hpp"
#include "platform/text/line_keys.hpp"

namespace runes {

// What the text platform needs of the system: standard input and output as bytes.
class TextStreams {
public:
    enum class Outcome { bytes, nothing_yet, ended };
    virtual ~TextStreams() = default;
    // Waits up to `timeout_ms` (-1: for ever) for input and appends what came to `bytes`:
    // nothing_yet when the time passed, ended at the end of input. Throws PlatformExit.
    virtual Outcome read(std::string& bytes, int timeout_ms) = 0;
    // All of `text`; throws PlatformExit when it cannot be written.
    virtual void write(std::string_view text) = 0;
};

// Each page as it is to be written: its lines, printable ASCII alone, each ending in a line feed;
// a blank line before every page but the first; nothing for a page shown again unchanged.
class TextPages {
public:
    std::string next(Screen const& screen);

private:
    std::vector<std::string> m_shown;
    bool m_first = true;
};

class TextPlatform final : public Platform {
public:
    // With an idle exit, a wait for a key that long ends the game.
    TextPlatform(std::unique_ptr<TextStreams> streams, Clock clock,
                 std::optional<IdleExit> idle_exit = std::nullopt);

    void enter_graphics() override {}
    void present(Screen const& screen) override;
    // Throws InputEnded once the input has ended with no line left.
    unsigned char next_key() override;
    TimeOfDay time_of_day() override { return m_clock.now(); }

private:
    std::unique_ptr<TextStreams> m_streams;
    Clock m_clock;
    IdleTimer m_idle;
    LineKeys m_keys;
    TextPages m_pages;
};

// Why a run with no platform named, where no window opens, plays in plain lines: the terminal
// cannot serve it. nullopt when nothing says so.
struct TextModeFacts {
    std::optional<std::string> term;  // TERM
    bool inside_emacs;                // INSIDE_EMACS is set
    bool input_is_terminal;
    bool output_is_terminal;
};
std::optional<std::string> why_text_mode(TextModeFacts const& facts);

// The one line that says so, before the first page.
std::string text_mode_chosen(std::string const& why);

}  // namespace runes
