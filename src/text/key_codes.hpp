// The game's key codes of the keys that type no printable character, named once: every key table
// uses these names (the windows', the consoles', the terminal's decoder, the key script's), and
// the page's keys.js spells the same ones, held to this file by the key_codes_in_page test.
#pragma once

namespace runes {

inline constexpr unsigned char k_key_none = 0;    // a key without a code: arrows, F-keys, Alt+key
inline constexpr unsigned char k_key_ctrl_a = 1;  // Ctrl+A; Ctrl+B is 2, up to Ctrl+Z, 26
inline constexpr unsigned char k_key_backspace = 8;
inline constexpr unsigned char k_key_tab = 9;
inline constexpr unsigned char k_key_enter = 13;
inline constexpr unsigned char k_key_escape = 27;

// Ctrl with the letter at `index` of the alphabet (0 for A).
constexpr unsigned char ctrl_letter_key(int index) {
    return static_cast<unsigned char>(k_key_ctrl_a + index);
}

// The keys that pressed alone give the game nothing; each window's and console's table says which
// of its keys are which. AltGr and a layout's level and group keys are `alt_gr`.
enum class ModifierKey { shift, ctrl, alt, alt_gr, system, caps_lock, num_lock, scroll_lock };

}  // namespace runes
