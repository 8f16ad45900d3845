// The key-down rules in the order they apply: modifiers alone, Alt+Enter, PrintScreen, keys with
// a fixed code, Alt, right Alt (Alt or AltGr) and keypad keys, Ctrl, keys without a character;
// everything else is typed text.
#include "platform/window/sdl_keys.hpp"

#include <algorithm>
#include <array>

namespace runes {
namespace {

struct FixedKey {
    SDL_Keycode sym;
    unsigned char code;
};

// Keys that never type text but have a code of their own; Delete is 127 to SDL and none here.
// clang-format off
constexpr std::array<FixedKey, 7> k_fixed_keys = {{
    {SDLK_RETURN, k_key_enter}, {SDLK_RETURN2, k_key_enter}, {SDLK_KP_ENTER, k_key_enter},
    {SDLK_ESCAPE, k_key_escape}, {SDLK_BACKSPACE, k_key_backspace}, {SDLK_TAB, k_key_tab},
    {SDLK_DELETE, k_key_none},
}};

struct Modifier {
    SDL_Keycode sym;
    ModifierKey kind;
};

// Right Alt is Alt or AltGr by the layout; its text decides (see key_down).
constexpr std::array<Modifier, 12> k_modifier_keys = {{
    {SDLK_LSHIFT, ModifierKey::shift}, {SDLK_RSHIFT, ModifierKey::shift},
    {SDLK_LCTRL, ModifierKey::ctrl}, {SDLK_RCTRL, ModifierKey::ctrl},
    {SDLK_LALT, ModifierKey::alt}, {SDLK_RALT, ModifierKey::alt},
    {SDLK_MODE, ModifierKey::alt_gr},
    {SDLK_LGUI, ModifierKey::system}, {SDLK_RGUI, ModifierKey::system},
    {SDLK_CAPSLOCK, ModifierKey::caps_lock}, {SDLK_NUMLOCKCLEAR, ModifierKey::num_lock},
    {SDLK_SCROLLLOCK, ModifierKey::scroll_lock},
}};
// clang-format on

bool is_modifier(SDL_Keycode sym) {
    return std::any_of(k_modifier_keys.begin(), k_modifier_keys.end(),
                       [sym](Modifier const& modifier) { return modifier.sym == sym; });
}

// Keypad keys type text with NumLock and act as arrows, Home or nothing without it.
bool is_keypad(SDL_Keycode sym) {
    return (sym >= SDLK_KP_DIVIDE && sym <= SDLK_KP_PERIOD && sym != SDLK_KP_ENTER) ||
           sym == SDLK_KP_EQUALS || sym == SDLK_KP_COMMA ||
           (sym >= SDLK_KP_00 && sym <= SDLK_KP_HEXADECIMAL);
}

// Keys named by their position rather than a character (arrows, F-keys, Pause, Menu, media
// keys): none types text. A key SDL knows no name for at all is a dead key, whose text comes
// with the next key press.
bool is_non_character_key(SDL_Keycode sym) {
    return (sym & SDLK_SCANCODE_MASK) && sym != SDLK_SCANCODE_MASK;
}

// The code of a key that never types text; nullopt for keys whose code comes as text.
std::optional<unsigned char> fixed_code(SDL_Keysym const& key) {
    for (FixedKey const& fixed : k_fixed_keys)
        if (fixed.sym == key.sym) return fixed.code;
    return std::nullopt;
}

// Ctrl+letter: by the letter on Latin layouts (so AZERTY's A is 1), by the key's position on
// layouts of other scripts (so Ctrl+C on a Russian keyboard is still 3); 0 for any other key.
unsigned char control_code(SDL_Keysym const& key) {
    if (key.sym >= SDLK_a && key.sym <= SDLK_z) return ctrl_letter_key(key.sym - SDLK_a);
    bool const other_script_letter = key.sym > 0x7F && !(key.sym & SDLK_SCANCODE_MASK);
    if (other_script_letter && key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z)
        return ctrl_letter_key(key.scancode - SDL_SCANCODE_A);
    return k_key_none;
}

// The key's own character typed with Alt held (Alt+a gives "a" or "A"), rather than AltGr's.
// Never true for keypad keys, whose key codes lie outside characters.
bool is_own_character(std::string const& codes, SDL_Keycode sym) {
    if (codes.size() != 1 || sym > 0x7F) return false;
    char const typed = codes[0];
    char const own = static_cast<char>(sym);
    return typed == own || (own >= 'a' && own <= 'z' && typed == own - 'a' + 'A');
}

}  // namespace

KeyTranslation SdlKeyTranslator::translate(SDL_Event const& event, KeyPressSource source) {
    switch (event.type) {
        case SDL_KEYDOWN:
            if (source == KeyPressSource::composing) {
                m_drop_next_text = false;  // the composed character is this press's code
                return {resolve_awaited_key()};
            }
            return key_down(event.key);
        case SDL_KEYUP:
            if (event.key.keysym.scancode == m_command_key) m_command_key.reset();
            return {resolve_awaited_key()};
        case SDL_TEXTINPUT:
            return {text_input(event.text.text)};
        default:
            return {};
    }
}

KeyTranslation SdlKeyTranslator::end_of_events() {
    m_drop_next_text = false;
    return {resolve_awaited_key()};
}

KeyTranslation SdlKeyTranslator::key_down(SDL_KeyboardEvent const& event) {
    SDL_Keysym const& key = event.keysym;
    if (is_modifier(key.sym)) return {};
    if (event.repeat != 0 && key.scancode == m_command_key) return {};
    KeyTranslation result{resolve_awaited_key()};
    m_drop_next_text = false;
    bool const alt = key.mod & KMOD_LALT;
    bool const right_alt = key.mod & KMOD_RALT;
    if ((alt || right_alt) && (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER)) {
        result.toggle_fullscreen = true;  // once per press, however long it is held
        m_command_key = key.scancode;
    } else if (key.sym == SDLK_PRINTSCREEN) {
        result.save_screen = true;
        m_command_key = key.scancode;
    } else if (std::optional<unsigned char> const code = fixed_code(key)) {
        result.codes.push_back(alt || right_alt ? k_key_none : static_cast<char>(*code));
    } else if (alt) {
        result.codes.push_back(k_key_none);
        m_drop_next_text = true;
    } else if (right_alt || is_keypad(key.sym)) {
        m_awaiting_text = key.sym;  // also AltGr sent as Ctrl+right Alt, which is not Ctrl
    } else if (key.mod & KMOD_CTRL) {
        result.codes.push_back(static_cast<char>(control_code(key)));
        m_drop_next_text = true;
    } else if (is_non_character_key(key.sym)) {
        result.codes.push_back(k_key_none);
    }
    return result;
}

std::string SdlKeyTranslator::text_input(char const* utf8) {
    std::string codes = key_codes_of_text(utf8);
    if (m_awaiting_text) {
        if (is_own_character(codes, *m_awaiting_text)) codes = std::string(1, k_key_none);
        m_awaiting_text.reset();
        return codes;
    }
    if (m_drop_next_text) {
        m_drop_next_text = false;
        return {};
    }
    return codes;
}

// An awaited key that typed no text was Alt+key, or a keypad key without NumLock: code 0.
std::string SdlKeyTranslator::resolve_awaited_key() {
    if (!m_awaiting_text) return {};
    m_awaiting_text.reset();
    return std::string(1, k_key_none);
}

}  // namespace runes
