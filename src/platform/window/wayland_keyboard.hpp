// The seat's keyboard: the keymap the compositor sends, key presses through the xkb translator,
// and the key repeat a Wayland client makes itself at the rate the compositor asks for.
// Used by the Wayland window, which takes what the keys gave after each dispatch. The translator
// (the locale's compose table, the keymap compiled) is made once the window has shown its first
// frame, or at the first key, so that the first frame does not wait for it.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/window/wayland_display.hpp"
#include "platform/window/xkb_keys.hpp"

struct wl_keyboard;

namespace runes {

class WaylandKeyboard {
public:
    using Clock = std::chrono::steady_clock;

    // Without a seat, or while the seat has no keyboard, no key comes.
    explicit WaylandKeyboard(WaylandDisplay& display);
    ~WaylandKeyboard();
    WaylandKeyboard(WaylandKeyboard const&) = delete;
    WaylandKeyboard& operator=(WaylandKeyboard const&) = delete;

    // Makes the translator from the keymap and modifiers that came so far, if not yet made.
    void prepare();
    // What the keys gave since the last call.
    KeyTranslation take();
    // Makes the repeat that is due, if any; then how long the wait may sleep (-1: for ever).
    int repeat(Clock::time_point now);

    struct Listeners;

    void seat_changed(std::uint32_t capabilities);

private:
    void pressed(std::uint32_t key, Clock::time_point now);
    void add(KeyTranslation const& translation);
    void keymap_came(char const* text);
    void modifiers_came(std::array<std::uint32_t, 4> const& modifiers);
    XkbKeyTranslator& translator();

    WaylandDisplay& m_display;
    wl_keyboard* m_keyboard = nullptr;
    std::optional<XkbKeyTranslator> m_translator;
    // What came before the translator was made, for it to take then; the modifiers are
    // depressed, latched, locked and the group.
    std::optional<std::string> m_pending_keymap;
    std::optional<std::array<std::uint32_t, 4>> m_pending_modifiers;
    KeyTranslation m_taken;
    // The key being repeated (an xkb keycode) and when it next repeats.
    std::optional<std::uint32_t> m_repeat_key;
    Clock::time_point m_next_repeat;
    int m_rate = 25;  // repeats a second; 0: none
    int m_delay_ms = 600;
};

}  // namespace runes
