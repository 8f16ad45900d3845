// The key rules that the window and the console share, by Windows's virtual key codes: which
// keys are modifiers, which have a fixed code, and Ctrl's codes. Used by window_keys and
// console_keys.
#pragma once

#include <optional>
#include <string>

namespace runes {

// Shift, Ctrl, Alt, the Windows keys and the lock keys: pressed alone they give nothing.
bool is_modifier_key(unsigned virtual_key);

// Enter, Esc, Backspace and Tab their codes and Delete none, whatever else is held but Alt
// (then none); nullopt for other keys.
std::optional<unsigned char> fixed_key_code(unsigned virtual_key);

// Ctrl with a letter key gives 1-26, by the letter on Latin layouts and by the key's place on
// layouts of other scripts (Windows's letter codes are both); Ctrl with any other key gives 0.
unsigned char control_key_code(unsigned virtual_key);

// Characters as Windows types them, one UTF-16 unit at a time: each its code page 437 code, a
// control character its own code, 0 for one the set lacks (all outside the 16-bit range, which
// come in two units).
class TypedCharacters {
public:
    std::string feed(wchar_t unit);

private:
    bool m_high_surrogate = false;
};

}  // namespace runes
