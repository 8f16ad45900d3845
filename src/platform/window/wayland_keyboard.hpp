// The seat's keyboard: the keymap the compositor sends, key presses through the xkb translator,
// and the key repeat a Wayland client makes itself at the rate the compositor asks for.
// Used by the Wayland window, which takes what the keys gave after each dispatch.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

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

    // What the keys gave since the last call.
    KeyTranslation take();
    // Makes the repeat that is due, if any; then how long the wait may sleep (-1: for ever).
    int repeat(Clock::time_point now);

    struct Listeners;

    void seat_changed(std::uint32_t capabilities);

private:
    void pressed(std::uint32_t key, Clock::time_point now);
    void add(KeyTranslation const& translation);

    WaylandDisplay& m_display;
    wl_keyboard* m_keyboard = nullptr;
    XkbKeyTranslator m_translator;
    KeyTranslation m_taken;
    // The key being repeated (an xkb keycode) and when it next repeats.
    std::optional<std::uint32_t> m_repeat_key;
    Clock::time_point m_next_repeat;
    int m_rate = 25;  // repeats a second; 0: none
    int m_delay_ms = 600;
};

}  // namespace runes
