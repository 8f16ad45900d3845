// Tables of virtual key codes.
#include "platform/windows/virtual_keys.hpp"

#include <windows.h>

#include <algorithm>
#include <array>
#include <utility>

#include "text/cp437.hpp"
#include "text/key_codes.hpp"

namespace runes {
namespace {

struct FixedKey {
    unsigned virtual_key;
    unsigned char code;
};

constexpr std::array<FixedKey, 5> k_fixed_keys = {{
    {VK_RETURN, k_key_enter},
    {VK_ESCAPE, k_key_escape},
    {VK_BACK, k_key_backspace},
    {VK_TAB, k_key_tab},
    {VK_DELETE, k_key_none},
}};

struct Modifier {
    unsigned virtual_key;
    ModifierKey kind;
};

// Windows has no key of AltGr's own: it reports AltGr as Ctrl with Alt.
// clang-format off
constexpr std::array<Modifier, 14> k_modifier_keys = {{
    {VK_SHIFT, ModifierKey::shift}, {VK_LSHIFT, ModifierKey::shift},
    {VK_RSHIFT, ModifierKey::shift},
    {VK_CONTROL, ModifierKey::ctrl}, {VK_LCONTROL, ModifierKey::ctrl},
    {VK_RCONTROL, ModifierKey::ctrl},
    {VK_MENU, ModifierKey::alt}, {VK_LMENU, ModifierKey::alt}, {VK_RMENU, ModifierKey::alt},
    {VK_LWIN, ModifierKey::system}, {VK_RWIN, ModifierKey::system},
    {VK_CAPITAL, ModifierKey::caps_lock}, {VK_NUMLOCK, ModifierKey::num_lock},
    {VK_SCROLL, ModifierKey::scroll_lock},
}};
// clang-format on

}  // namespace

bool is_modifier_key(unsigned virtual_key) {
    return std::any_of(
        k_modifier_keys.begin(), k_modifier_keys.end(),
        [virtual_key](Modifier const& modifier) { return modifier.virtual_key == virtual_key; });
}

std::optional<unsigned char> fixed_key_code(unsigned virtual_key) {
    for (FixedKey const& fixed : k_fixed_keys)
        if (fixed.virtual_key == virtual_key) return fixed.code;
    return std::nullopt;
}

unsigned char control_key_code(unsigned virtual_key) {
    if (virtual_key >= 'A' && virtual_key <= 'Z')
        return ctrl_letter_key(static_cast<int>(virtual_key - 'A'));
    return k_key_none;
}

std::string TypedCharacters::feed(wchar_t unit) {
    if (unit >= 0xD800 && unit < 0xDC00) {
        m_high_surrogate = true;
        return {};
    }
    if (unit >= 0xDC00 && unit < 0xE000)
        return std::exchange(m_high_surrogate, false) ? std::string(1, k_key_none) : std::string();
    m_high_surrogate = false;
    if (unit < 0x20) return std::string(1, static_cast<char>(unit));
    return std::string(1, static_cast<char>(cp437_from_unicode(unit).value_or(k_key_none)));
}

}  // namespace runes
