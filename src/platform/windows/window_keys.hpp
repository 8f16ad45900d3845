// Turns the window's key messages into the game's key codes, one code per key press, as the SDL
// window does: printable characters from WM_CHAR (so the layout, AltGr and dead keys apply), the
// codes of keys that type no text from WM_KEYDOWN. Used by the window platform; no Win32 call,
// so tests feed it recorded messages.
#pragma once

#include <string>

#include "platform/windows/virtual_keys.hpp"

namespace runes {

struct HeldModifiers {
    bool alt = false;
    bool ctrl = false;  // Ctrl with Alt is how Windows reports AltGr
};

enum class KeyAction {
    nothing,            // a modifier alone, a repeat of a command, PrintScreen going down
    codes,              // the codes are the press's
    typed_text,         // the press's code comes as WM_CHAR, or is 0 if none comes
    toggle_fullscreen,  // Alt+Enter
    system_key,         // Alt+F4 and the like: the system's to handle
};

struct KeyDecision {
    KeyAction action = KeyAction::nothing;
    std::string codes;
    friend bool operator==(KeyDecision const&, KeyDecision const&) = default;
};

// What Windows posted at once for a key-down that types text: its WM_CHAR units, and whether a
// WM_DEADCHAR came (a dead key, whose character comes with the next key).
struct TypedMessages {
    std::wstring characters;
    bool dead_key = false;
};

class WindowKeyTranslator {
public:
    // WM_KEYDOWN and WM_SYSKEYDOWN; `repeat` when the key was already down.
    KeyDecision key_down(unsigned virtual_key, bool repeat, HeldModifiers held);
    // WM_KEYUP and WM_SYSKEYUP: true for PrintScreen, which Windows delivers only as a release.
    bool key_up(unsigned virtual_key);
    // WM_CHAR: one UTF-16 unit; a character outside the 16-bit range comes in two.
    std::string character(wchar_t typed);
    // The codes of a key-down that types text: its characters', none for a dead key, and no code
    // for any other key that typed nothing (an arrow, an F-key, the keypad without NumLock).
    std::string typed(TypedMessages const& messages);

private:
    TypedCharacters m_typed;
};

}  // namespace runes
