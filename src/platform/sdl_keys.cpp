// The key-down rules in the order they apply: modifiers alone, Alt+Enter, keys with a fixed
// code, Alt, right Alt (Alt or AltGr) and keypad digits, Ctrl; everything else is typed text.
#include "platform/sdl_keys.hpp"

#include <algorithm>
#include <array>

#include "platform/cp437.hpp"

namespace runes {
namespace {

constexpr char k_no_character = '\0';

struct FixedKey {
    SDL_Keycode sym;
    unsigned char code;
};

// Keys that never type text, with their codes; code 0 for keys without a character code.
// clang-format off
constexpr std::array<FixedKey, 28> k_fixed_keys = {{
    {SDLK_RETURN, 13}, {SDLK_RETURN2, 13}, {SDLK_KP_ENTER, 13}, {SDLK_ESCAPE, 27},
    {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9},
    {SDLK_UP, 0}, {SDLK_DOWN, 0}, {SDLK_LEFT, 0}, {SDLK_RIGHT, 0}, {SDLK_HOME, 0}, {SDLK_END, 0},
    {SDLK_PAGEUP, 0}, {SDLK_PAGEDOWN, 0}, {SDLK_INSERT, 0}, {SDLK_DELETE, 0},
    {SDLK_F1, 0}, {SDLK_F2, 0}, {SDLK_F3, 0}, {SDLK_F4, 0}, {SDLK_F5, 0}, {SDLK_F6, 0},
    {SDLK_F7, 0}, {SDLK_F8, 0}, {SDLK_F9, 0}, {SDLK_F10, 0}, {SDLK_F11, 0}, {SDLK_F12, 0},
}};

constexpr std::array<SDL_Keycode, 12> k_modifier_keys = {
    SDLK_LCTRL, SDLK_RCTRL, SDLK_LSHIFT, SDLK_RSHIFT, SDLK_LALT, SDLK_RALT,
    SDLK_LGUI, SDLK_RGUI, SDLK_MODE, SDLK_CAPSLOCK, SDLK_NUMLOCKCLEAR, SDLK_SCROLLLOCK,
};
// clang-format on

bool is_modifier(SDL_Keycode sym) {
    return std::find(k_modifier_keys.begin(), k_modifier_keys.end(), sym) != k_modifier_keys.end();
}

bool is_keypad_digit_or_point(SDL_Keycode sym) {
    return (sym >= SDLK_KP_1 && sym <= SDLK_KP_0) || sym == SDLK_KP_PERIOD;
}

// The code of a key that never types text; nullopt for keys whose code comes as text.
std::optional<unsigned char> fixed_code(SDL_Keysym const& key) {
    for (FixedKey const& fixed : k_fixed_keys)
        if (fixed.sym == key.sym) return fixed.code;
    if (key.sym == SDLK_PAUSE && (key.mod & KMOD_CTRL))
        return 0;  // Ctrl+Break; Pause alone is none
    return std::nullopt;
}

// Ctrl+letter: by the letter on Latin layouts (so AZERTY's A is 1), by the key's position on
// layouts of other scripts (so Ctrl+C on a Russian keyboard is still 3); 0 for any other key.
unsigned char control_code(SDL_Keysym const& key) {
    if (key.sym >= SDLK_a && key.sym <= SDLK_z)
        return static_cast<unsigned char>(key.sym - SDLK_a + 1);
    bool const other_script_letter = key.sym > 0x7F && !(key.sym & SDLK_SCANCODE_MASK);
    if (other_script_letter && key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z)
        return static_cast<unsigned char>(key.scancode - SDL_SCANCODE_A + 1);
    return 0;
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

KeyTranslation SdlKeyTranslator::translate(SDL_Event const& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
            return key_down(event.key.keysym);
        case SDL_KEYUP:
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

KeyTranslation SdlKeyTranslator::key_down(SDL_Keysym const& key) {
    if (is_modifier(key.sym)) return {};
    KeyTranslation result{resolve_awaited_key()};
    m_drop_next_text = false;
    bool const alt = key.mod & KMOD_LALT;
    bool const right_alt = key.mod & KMOD_RALT;
    if ((alt || right_alt) && (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER)) {
        result.toggle_fullscreen = true;
    } else if (std::optional<unsigned char> const code = fixed_code(key)) {
        result.codes.push_back(alt || right_alt ? k_no_character : static_cast<char>(*code));
    } else if (alt) {
        result.codes.push_back(k_no_character);
        m_drop_next_text = true;
    } else if (right_alt || is_keypad_digit_or_point(key.sym)) {
        m_awaiting_text = key.sym;  // also AltGr sent as Ctrl+right Alt, which is not Ctrl
    } else if (key.mod & KMOD_CTRL) {
        result.codes.push_back(static_cast<char>(control_code(key)));
        m_drop_next_text = true;
    }
    return result;
}

std::string SdlKeyTranslator::text_input(char const* utf8) {
    std::string codes = cp437_from_utf8(utf8);
    if (m_awaiting_text) {
        if (is_own_character(codes, *m_awaiting_text)) codes = std::string(1, k_no_character);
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
    return std::string(1, k_no_character);
}

}  // namespace runes
