// Keys are read from the moment the keyboard focus comes; keys already down when it comes give
// nothing. A repeat is the key's own press again, never a command's.
#include "platform/window/wayland_keyboard.hpp"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <clocale>

namespace runes {
namespace {

// Listener callbacks turn wl_keyboard events into calls on the WaylandKeyboard passed as their
// data pointer. Keymaps and modifiers go to the translator, or wait in the pending members until
// prepare() makes it. Presses and due repeats both pass through the translator into add(), which
// gathers results in m_taken until take() hands them over. pressed() starts a repeat and repeat()
// produces it, so a held key repeats only while the owner keeps calling repeat().
constexpr std::uint32_t k_evdev_offset = 8;

// The locale of typed text (LC_ALL, LC_CTYPE, LANG), which names the compose table.
char const* text_locale() {
    // An empty variable counts as unset: with LC_ALL empty and LANG set to de_DE.UTF-8, the latter
    // is returned.
    for (char const* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (char const* value = std::getenv(name); value != nullptr && *value != '\0') return value;
    return "C";
}

}  // namespace

struct WaylandKeyboard::Listeners {
    static WaylandKeyboard& of(void* data) { return *static_cast<WaylandKeyboard*>(data); }

    static void keymap(void* data, wl_keyboard*, std::uint32_t format, int fd, std::uint32_t size) {
        if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
            // Newer seat versions require a private mapping; a shared one may fail.
            void* const text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (text != MAP_FAILED) {
                of(data).keymap_came(static_cast<char const*>(text));
                munmap(text, size);
            }
        }
        // The descriptor belongs to the client whatever the format, so skipping this would leak
        // one for each keymap event.
        close(fd);
    }
    static void enter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
    static void leave(void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
        // No release follows once focus is gone, so a held key would otherwise repeat for ever.
        of(data).m_repeat_key.reset();
    }
    static void key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
                    std::uint32_t state) {
        WaylandKeyboard& self = of(data);
        // xkb keycodes are evdev codes plus 8: KEY_A, 30, becomes 38.
        std::uint32_t const code = key + k_evdev_offset;
        // Only the repeating key's release stops the repeat: hold A, then B, and letting go of A
        // leaves B repeating.
        if (state == WL_KEYBOARD_KEY_STATE_PRESSED)
            self.pressed(code, Clock::now());
        else if (self.m_repeat_key == code)
            self.m_repeat_key.reset();
    }
    static void modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                          std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
        of(data).modifiers_came({depressed, latched, locked, group});
    }
    static void repeat_info(void* data, wl_keyboard*, std::int32_t rate, std::int32_t delay) {
        of(data).m_rate = std::max(0, rate);
        of(data).m_delay_ms = std::max(0, delay);
    }
    static constexpr wl_keyboard_listener k_keyboard = {keymap, enter,     leave,
                                                        key,    modifiers, repeat_info};
};

WaylandKeyboard::WaylandKeyboard(WaylandDisplay& display) : m_display(display) {}

WaylandKeyboard::~WaylandKeyboard() {
    if (m_keyboard) wl_keyboard_release(m_keyboard);
}

// Capabilities may be announced again unchanged; the null checks then make this do nothing. The
// translator outlives a removed keyboard.
void WaylandKeyboard::seat_changed(std::uint32_t capabilities) {
    bool const has_keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    if (has_keyboard && m_keyboard == nullptr && m_display.seat() != nullptr) {
        m_keyboard = wl_seat_get_keyboard(m_display.seat());
        wl_keyboard_add_listener(m_keyboard, &Listeners::k_keyboard, this);
    } else if (!has_keyboard && m_keyboard != nullptr) {
        wl_keyboard_release(m_keyboard);
        m_keyboard = nullptr;
        m_repeat_key.reset();
    }
}

void WaylandKeyboard::prepare() {
    if (m_translator) return;
    m_translator.emplace(text_locale());
    if (m_pending_keymap) m_translator->use_keymap(m_pending_keymap->c_str());
    // Must follow the emplace, or modifiers_came would only store them again, and the keymap,
    // which gives the masks their meaning.
    if (m_pending_modifiers) modifiers_came(*m_pending_modifiers);
    m_pending_keymap.reset();
    m_pending_modifiers.reset();
}

XkbKeyTranslator& WaylandKeyboard::translator() {
    prepare();
    return *m_translator;
}

void WaylandKeyboard::keymap_came(char const* text) {
    if (m_translator) {
        m_translator->use_keymap(text);
        return;
    }
    // Copied, because the caller unmaps the text on return.
    m_pending_keymap = text;
    m_pending_modifiers.reset();  // they belong to the keymap before
}

void WaylandKeyboard::modifiers_came(std::array<std::uint32_t, 4> const& modifiers) {
    if (!m_translator) {
        // Each event carries the whole state, so the last one is enough.
        m_pending_modifiers = modifiers;
        return;
    }
    auto const [depressed, latched, locked, group] = modifiers;
    m_translator->update_modifiers(depressed, latched, locked, group);
}

void WaylandKeyboard::pressed(std::uint32_t key, Clock::time_point now) {
    KeyTranslation const translation = translator().press(key);
    add(translation);
    bool const repeatable = !translation.codes.empty() && !translation.toggle_fullscreen &&
                            !translation.save_screen && m_rate > 0 && translator().repeats(key);
    if (repeatable) {
        m_repeat_key = key;
        m_next_repeat = now + std::chrono::milliseconds(m_delay_ms);
    } else {
        // A press that cannot repeat, such as a lone modifier, also ends the previous key's
        // repeat.
        m_repeat_key.reset();
    }
}

void WaylandKeyboard::add(KeyTranslation const& translation) {
    m_taken.codes += translation.codes;
    // Two toggles between takes cancel out, while two save requests become one.
    m_taken.toggle_fullscreen = m_taken.toggle_fullscreen != translation.toggle_fullscreen;
    m_taken.save_screen = m_taken.save_screen || translation.save_screen;
}

KeyTranslation WaylandKeyboard::take() {
    KeyTranslation taken = std::move(m_taken);
    // Moving leaves the flags set, so without this a toggle would be handed over twice.
    m_taken = {};
    return taken;
}

// One repeat a wake at most, timed from now: a game that was busy or stopped gets no burst.
int WaylandKeyboard::repeat(Clock::time_point now) {
    if (!m_repeat_key) return -1;
    if (now >= m_next_repeat) {
        add(translator().press(*m_repeat_key));
        // Microseconds keep the rate close: 30 a second gives 33,333, not 33 ms.
        m_next_repeat = now + std::chrono::microseconds(1'000'000 / m_rate);
    }
    // Rounded up so that the wait does not end just before the repeat is due: 39.2 ms left gives
    // 40.
    auto const left = std::chrono::ceil<std::chrono::milliseconds>(m_next_repeat - now).count();
    return static_cast<int>(std::max<std::int64_t>(0, left));
}

}  // namespace runes
