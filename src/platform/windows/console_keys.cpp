// The press rules in the order they apply: modifiers and Ctrl+Break alone, keys with a fixed
// code, Alt, Ctrl, then the character the console typed (AltGr and dead keys composed by it).
#include "platform/windows/console_keys.hpp"

#include <algorithm>

#include "platform/windows/virtual_keys.hpp"
#include "text/key_codes.hpp"

namespace runes {
namespace {

constexpr DWORD k_alt = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
constexpr DWORD k_ctrl = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;

// A key whose character the next key press completes, on the console's keyboard layout.
bool is_dead_key(WORD virtual_key) {
    return (MapVirtualKeyW(virtual_key, MAPVK_VK_TO_CHAR) & 0x80000000u) != 0;
}

}  // namespace

std::string ConsoleKeyTranslator::translate(KEY_EVENT_RECORD const& key) {
    // Alt with digits on the keypad types its character when Alt comes up.
    if (!key.bKeyDown)
        return key.wVirtualKeyCode == VK_MENU && key.uChar.UnicodeChar != 0
                   ? m_typed.feed(key.uChar.UnicodeChar)
                   : std::string();
    std::string const codes = codes_of_press(key);
    std::string repeated;
    for (WORD i = 0; i < std::max<WORD>(key.wRepeatCount, 1); ++i)
        repeated += codes;
    return repeated;
}

std::string ConsoleKeyTranslator::codes_of_press(KEY_EVENT_RECORD const& key) {
    WORD const virtual_key = key.wVirtualKeyCode;
    // Ctrl+Break comes as a control event, which gives its code.
    if (is_modifier_key(virtual_key) || virtual_key == VK_CANCEL) return {};
    DWORD const state = key.dwControlKeyState;
    bool const alt = state & k_alt;
    bool const ctrl = state & k_ctrl;
    bool const alt_gr = alt && ctrl;  // how Windows reports AltGr
    if (std::optional<unsigned char> const fixed = fixed_key_code(virtual_key))
        return std::string(1, static_cast<char>(alt ? k_key_none : *fixed));
    // Alt with keypad digits composes a character, which comes when Alt is let go.
    if (alt && virtual_key >= VK_NUMPAD0 && virtual_key <= VK_NUMPAD9) return {};
    if (alt && !alt_gr) return std::string(1, k_key_none);
    if (ctrl && !alt_gr) return std::string(1, static_cast<char>(control_key_code(virtual_key)));
    if (key.uChar.UnicodeChar != 0) return m_typed.feed(key.uChar.UnicodeChar);
    if (is_dead_key(virtual_key)) return {};
    return std::string(1, k_key_none);  // arrows, F-keys and the other keys without a character
}

}  // namespace runes
