// The press rules in the order they apply, as the SDL window's: modifiers alone, Alt+Enter,
// PrintScreen, keys with a fixed code, Alt, Ctrl, then the layout's text (through the locale's
// compose table), 0 for a key that types none.
#include "platform/window/xkb_keys.hpp"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <array>

namespace runes {
namespace {

constexpr xkb_keycode_t k_evdev_offset = 8;

struct FixedKey {
    xkb_keysym_t symbol;
    unsigned char code;
};

// Keys that never type text but have a code of their own; Delete is 127 to xkb and none here.
// clang-format off
constexpr std::array<FixedKey, 8> k_fixed_keys = {{
    {XKB_KEY_Return, k_key_enter}, {XKB_KEY_KP_Enter, k_key_enter},
    {XKB_KEY_ISO_Enter, k_key_enter}, {XKB_KEY_Escape, k_key_escape},
    {XKB_KEY_BackSpace, k_key_backspace}, {XKB_KEY_Tab, k_key_tab},
    {XKB_KEY_ISO_Left_Tab, k_key_tab}, {XKB_KEY_Delete, k_key_none},
}};

// Runs of keysyms, first to last, that are modifiers; the level and group keys of the ISO run
// (AltGr is ISO_Level3_Shift) are AltGr's kind.
struct Modifiers {
    xkb_keysym_t first;
    xkb_keysym_t last;
    ModifierKey kind;
};

constexpr std::array<Modifiers, 9> k_modifier_keys = {{
    {XKB_KEY_Shift_L, XKB_KEY_Shift_R, ModifierKey::shift},
    {XKB_KEY_Control_L, XKB_KEY_Control_R, ModifierKey::ctrl},
    {XKB_KEY_Caps_Lock, XKB_KEY_Shift_Lock, ModifierKey::caps_lock},
    {XKB_KEY_Meta_L, XKB_KEY_Alt_R, ModifierKey::alt},
    {XKB_KEY_Super_L, XKB_KEY_Hyper_R, ModifierKey::system},
    {XKB_KEY_ISO_Lock, XKB_KEY_ISO_Level5_Lock, ModifierKey::alt_gr},
    {XKB_KEY_Mode_switch, XKB_KEY_Mode_switch, ModifierKey::alt_gr},
    {XKB_KEY_Num_Lock, XKB_KEY_Num_Lock, ModifierKey::num_lock},
    {XKB_KEY_Scroll_Lock, XKB_KEY_Scroll_Lock, ModifierKey::scroll_lock},
}};

// The letter keys' positions, A to Z, for Ctrl+letter on layouts of other scripts.
constexpr std::array<int, 26> k_letter_positions = {
    KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M,
    KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z,
};
// clang-format on

bool is_modifier(xkb_keysym_t symbol) {
    return std::any_of(k_modifier_keys.begin(), k_modifier_keys.end(), [symbol](Modifiers run) {
        return symbol >= run.first && symbol <= run.last;
    });
}

std::string text_of(xkb_state* state, xkb_keycode_t key) {
    std::array<char, 64> text{};
    xkb_state_key_get_utf8(state, key, text.data(), text.size());
    return text.data();
}

}  // namespace

XkbKeyTranslator::XkbKeyTranslator(char const* locale)
    : m_context(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {
    if (m_context == nullptr) return;
    m_compose_table =
        xkb_compose_table_new_from_locale(m_context, locale, XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (m_compose_table)
        m_compose = xkb_compose_state_new(m_compose_table, XKB_COMPOSE_STATE_NO_FLAGS);
}

XkbKeyTranslator::~XkbKeyTranslator() {
    drop_state();
    xkb_compose_state_unref(m_compose);
    xkb_compose_table_unref(m_compose_table);
    xkb_context_unref(m_context);
}

void XkbKeyTranslator::drop_state() {
    xkb_state_unref(m_state);
    xkb_keymap_unref(m_keymap);
    m_state = nullptr;
    m_keymap = nullptr;
}

bool XkbKeyTranslator::use_keymap(char const* text) {
    if (m_context == nullptr) return false;
    xkb_keymap* const keymap = xkb_keymap_new_from_string(
        m_context, text, XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap == nullptr) return false;
    use_keymap(keymap);
    xkb_keymap_unref(keymap);
    return m_state != nullptr;
}

void XkbKeyTranslator::use_keymap(xkb_keymap* keymap) {
    drop_state();
    m_keymap = xkb_keymap_ref(keymap);
    m_state = xkb_state_new(keymap);
    if (m_compose) xkb_compose_state_reset(m_compose);
}

void XkbKeyTranslator::update_modifiers(std::uint32_t depressed, std::uint32_t latched,
                                        std::uint32_t locked, std::uint32_t group) {
    if (m_state) xkb_state_update_mask(m_state, depressed, latched, locked, 0, 0, group);
}

bool XkbKeyTranslator::repeats(xkb_keycode_t key) const {
    return m_keymap != nullptr && xkb_keymap_key_repeats(m_keymap, key);
}

KeyTranslation XkbKeyTranslator::press(xkb_keycode_t key) {
    if (m_state == nullptr) return {};
    xkb_keysym_t const symbol = xkb_state_key_get_one_sym(m_state, key);
    if (symbol == XKB_KEY_NoSymbol || is_modifier(symbol)) return {};
    bool const alt =
        xkb_state_mod_name_is_active(m_state, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0;
    bool const ctrl =
        xkb_state_mod_name_is_active(m_state, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0;
    KeyTranslation result;
    if (alt && (symbol == XKB_KEY_Return || symbol == XKB_KEY_KP_Enter)) {
        result.toggle_fullscreen = true;
    } else if (symbol == XKB_KEY_Print || symbol == XKB_KEY_Sys_Req) {
        result.save_screen = true;  // Alt+PrintScreen is SysRq on many layouts
    } else if (auto const fixed =
                   std::find_if(k_fixed_keys.begin(), k_fixed_keys.end(),
                                [symbol](FixedKey const& known) { return known.symbol == symbol; });
               fixed != k_fixed_keys.end()) {
        result.codes.push_back(alt ? k_key_none : fixed->code);
    } else if (alt) {
        result.codes.push_back(k_key_none);
    } else if (ctrl) {
        result.codes.push_back(static_cast<char>(control_code(key, symbol)));
    } else {
        return press_with_text(key, symbol);
    }
    if (m_compose) xkb_compose_state_reset(m_compose);
    return result;
}

// A dead key begins a composition and gives nothing; the key that completes it gives the
// composed character; one that breaks it off gives its own.
KeyTranslation XkbKeyTranslator::press_with_text(xkb_keycode_t key, xkb_keysym_t symbol) {
    if (m_compose && xkb_compose_state_feed(m_compose, symbol) == XKB_COMPOSE_FEED_ACCEPTED) {
        switch (xkb_compose_state_get_status(m_compose)) {
            case XKB_COMPOSE_COMPOSING:
                return {};
            case XKB_COMPOSE_COMPOSED: {
                std::array<char, 64> text{};
                xkb_compose_state_get_utf8(m_compose, text.data(), text.size());
                xkb_compose_state_reset(m_compose);
                std::string codes = key_codes_of_text(text.data());
                return {codes.empty() ? std::string(1, k_key_none) : codes};
            }
            case XKB_COMPOSE_CANCELLED:
                xkb_compose_state_reset(m_compose);
                break;
            case XKB_COMPOSE_NOTHING:
                break;
        }
    }
    if (symbol >= XKB_KEY_dead_grave && symbol <= XKB_KEY_dead_greek) return {};
    std::string codes = key_codes_of_text(text_of(m_state, key).c_str());
    return {codes.empty() ? std::string(1, k_key_none) : codes};
}

// Ctrl+letter: by the letter on Latin layouts (so AZERTY's A is 1), by the key's position on
// layouts of other scripts (so Ctrl+C on a Russian keyboard is still 3); 0 for any other key.
unsigned char XkbKeyTranslator::control_code(xkb_keycode_t key, xkb_keysym_t symbol) const {
    if (symbol >= XKB_KEY_a && symbol <= XKB_KEY_z)
        return ctrl_letter_key(static_cast<int>(symbol - XKB_KEY_a));
    if (symbol >= XKB_KEY_A && symbol <= XKB_KEY_Z)
        return ctrl_letter_key(static_cast<int>(symbol - XKB_KEY_A));
    if (xkb_keysym_to_utf32(symbol) <= 0x7F) return k_key_none;
    auto const position = std::find(k_letter_positions.begin(), k_letter_positions.end(),
                                    static_cast<int>(key - k_evdev_offset));
    if (position == k_letter_positions.end()) return k_key_none;
    return ctrl_letter_key(static_cast<int>(position - k_letter_positions.begin()));
}

}  // namespace runes
