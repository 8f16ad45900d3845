// Turns SDL keyboard and text events into the game's key codes, one code per key press.
// Used by the window platform; a pure state machine, so tests feed it recorded event sequences.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>

#include "platform/window/key_translation.hpp"

namespace runes {

// Who delivered a key-down: the window system, or an input method that took the press to compose
// a character (a dead key and the key after it), whose text then comes on its own.
enum class KeyPressSource { window_system, composing };

// Printable characters come from text events only, so the user's layout, AltGr and dead keys all
// apply; key-down events give the codes of keys that never type text (Enter, arrows, Ctrl+letter,
// Alt+key). SDL also sends text after many Ctrl and Alt combinations: that text is dropped.
// Every press of a key that is not a modifier gives a code: 0 when it has none in code page 437.
class SdlKeyTranslator {
public:
    KeyTranslation translate(SDL_Event const& event,
                             KeyPressSource source = KeyPressSource::window_system);

    // Called when SDL has no more events queued: a key press still awaiting its text (which SDL
    // queues together with the key-down) typed none.
    KeyTranslation end_of_events();

private:
    KeyTranslation key_down(SDL_KeyboardEvent const& key);
    std::string text_input(char const* utf8);
    std::string resolve_awaited_key();

    // Keys whose meaning the text event decides: right Alt is Alt on some layouts and AltGr on
    // others, and a keypad key types text only with NumLock (whose state SDL can report late).
    std::optional<SDL_Keycode> m_awaiting_text;
    bool m_drop_next_text = false;  // the key-down already gave this press its code
    // The key of a press that was a command (Alt+Enter, PrintScreen): its repeats are part of
    // it, also once Alt is let go, until the key itself comes up.
    std::optional<SDL_Scancode> m_command_key;
};

}  // namespace runes
