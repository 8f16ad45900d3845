// Turns key presses read through xkbcommon (the layout the compositor sends) into the game's key
// codes by the SDL window's rules, so both windows give the same code for the same key.
// Used by the Wayland keyboard; a pure translator over a keymap, so tests feed it real layouts.
#pragma once

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>

#include "platform/window/key_translation.hpp"

namespace runes {

// Text comes from the layout (AltGr levels and the locale's dead keys and compose sequences
// included); Enter, Esc, Backspace, Tab and Ctrl+letter give control codes, Alt+key and keys
// without a character give 0, modifiers alone nothing; Alt+Enter and PrintScreen are commands.
class XkbKeyTranslator {
public:
    // The locale names the compose table (dead keys); without one, dead keys give nothing.
    explicit XkbKeyTranslator(char const* locale);
    ~XkbKeyTranslator();
    XkbKeyTranslator(XkbKeyTranslator const&) = delete;
    XkbKeyTranslator& operator=(XkbKeyTranslator const&) = delete;

    // From the keymap's text as the compositor sends it; false when it cannot be read.
    bool use_keymap(char const* text);
    // Takes a reference to the keymap, for layouts made in place (tests).
    void use_keymap(xkb_keymap* keymap);
    bool has_keymap() const { return m_state != nullptr; }

    void update_modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                          std::uint32_t group);
    // A press of the key (an xkb keycode: the evdev code plus 8), or one of its repeats.
    KeyTranslation press(xkb_keycode_t key);
    bool repeats(xkb_keycode_t key) const;

private:
    KeyTranslation press_with_text(xkb_keycode_t key, xkb_keysym_t symbol);
    unsigned char control_code(xkb_keycode_t key, xkb_keysym_t symbol) const;
    void drop_state();

    xkb_context* m_context;
    xkb_compose_table* m_compose_table = nullptr;
    xkb_compose_state* m_compose = nullptr;
    xkb_keymap* m_keymap = nullptr;
    xkb_state* m_state = nullptr;
};

}  // namespace runes
