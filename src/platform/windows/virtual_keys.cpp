// Tables of virtual key codes.
#include "platform/windows/virtual_keys.hpp"

#include <windows.h>

#include <algorithm>
#include <array>
#include <utility>

#include "text/cp437.hpp"

namespace runes {
namespace {

struct FixedKey {
    unsigned virtual_key;
    unsigned char code;
};

constexpr std::array<FixedKey, 5> k_fixed_keys = {{
    {VK_RETURN, 13},
    {VK_ESCAPE, 27},
    {VK_BACK, 8},
    {VK_TAB, 9},
    {VK_DELETE, 0},
}};

constexpr std::array<unsigned, 14> k_modifier_keys = {
    VK_SHIFT, VK_LSHIFT, VK_RSHIFT, VK_CONTROL, VK_LCONTROL, VK_RCONTROL, VK_MENU,
    VK_LMENU, VK_RMENU,  VK_LWIN,   VK_RWIN,    VK_CAPITAL,  VK_NUMLOCK,  VK_SCROLL,
};

}  // namespace

bool is_modifier_key(unsigned virtual_key) {
    return std::find(k_modifier_keys.begin(), k_modifier_keys.end(), virtual_key) !=
           k_modifier_keys.end();
}

std::optional<unsigned char> fixed_key_code(unsigned virtual_key) {
    for (FixedKey const& fixed : k_fixed_keys)
        if (fixed.virtual_key == virtual_key) return fixed.code;
    return std::nullopt;
}

unsigned char control_key_code(unsigned virtual_key) {
    if (virtual_key >= 'A' && virtual_key <= 'Z')
        return static_cast<unsigned char>(virtual_key - 'A' + 1);
    return 0;
}

std::string TypedCharacters::feed(wchar_t unit) {
    if (unit >= 0xD800 && unit < 0xDC00) {
        m_high_surrogate = true;
        return {};
    }
    if (unit >= 0xDC00 && unit < 0xE000)
        return std::exchange(m_high_surrogate, false) ? std::string(1, '\0') : std::string();
    m_high_surrogate = false;
    if (unit < 0x20) return std::string(1, static_cast<char>(unit));
    return std::string(1, static_cast<char>(cp437_from_unicode(unit).value_or(0)));
}

}  // namespace runes
