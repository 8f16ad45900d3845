#include "platform/window/xkb_keys.hpp"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace runes {

// A failure names the codes as escaped bytes, and the commands.
void PrintTo(KeyTranslation const& translation, std::ostream* out) {
    *out << testing::PrintToString(translation.codes)
         << (translation.toggle_fullscreen ? " +fullscreen" : "")
         << (translation.save_screen ? " +save" : "");
}

namespace {

constexpr xkb_keycode_t k_evdev_offset = 8;

// A layout as the compositor would send it, with a state of its own standing in for the
// compositor's: modifier keys pressed there reach the translator as the masks it sends.
class Layout {
public:
    explicit Layout(char const* layout, char const* variant = "")
        : m_context(xkb_context_new(XKB_CONTEXT_NO_FLAGS)), m_translator("en_US.UTF-8") {
        xkb_rule_names const names{"evdev", "pc105", layout, variant, ""};
        m_keymap = xkb_keymap_new_from_names(m_context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
        m_state = xkb_state_new(m_keymap);
        m_translator.use_keymap(m_keymap);
    }
    ~Layout() {
        xkb_state_unref(m_state);
        xkb_keymap_unref(m_keymap);
        xkb_context_unref(m_context);
    }
    bool loaded() const { return m_keymap != nullptr && m_translator.has_keymap(); }

    // The key pressed with the modifiers held (and let go after); a lock key is pressed and let
    // go before, as a person would.
    KeyTranslation press(int key, std::initializer_list<int> held = {}) {
        for (int modifier : held)
            change(modifier, XKB_KEY_DOWN);
        KeyTranslation const result = m_translator.press(code(key));
        for (int modifier : held)
            change(modifier, XKB_KEY_UP);
        return result;
    }
    void toggle(int lock_key) {
        change(lock_key, XKB_KEY_DOWN);
        change(lock_key, XKB_KEY_UP);
    }
    bool repeats(int key) const { return m_translator.repeats(code(key)); }

private:
    static xkb_keycode_t code(int key) { return static_cast<xkb_keycode_t>(key) + k_evdev_offset; }
    void change(int key, xkb_key_direction direction) {
        xkb_state_update_key(m_state, code(key), direction);
        m_translator.update_modifiers(
            xkb_state_serialize_mods(m_state, XKB_STATE_MODS_DEPRESSED),
            xkb_state_serialize_mods(m_state, XKB_STATE_MODS_LATCHED),
            xkb_state_serialize_mods(m_state, XKB_STATE_MODS_LOCKED),
            xkb_state_serialize_layout(m_state, XKB_STATE_LAYOUT_EFFECTIVE));
    }

    xkb_context* m_context;
    xkb_keymap* m_keymap = nullptr;
    xkb_state* m_state = nullptr;
    XkbKeyTranslator m_translator;
};

KeyTranslation codes(std::string text) {
    return {std::move(text)};
}

std::string const k_zero(1, '\0');

TEST(XkbKeys, TheSdlWindowsCodesOnAUsLayout) {
    Layout us("us");
    ASSERT_TRUE(us.loaded()) << "no keyboard layouts (apt-get install xkb-data)";
    struct Case {
        int key;
        std::initializer_list<int> held;
        KeyTranslation expected;
    };
    for (Case const& c : {
             Case{KEY_A, {}, codes("a")},
             Case{KEY_A, {KEY_LEFTSHIFT}, codes("A")},
             Case{KEY_SPACE, {}, codes(" ")},
             Case{KEY_A, {KEY_LEFTCTRL}, codes("\x01")},
             Case{KEY_C, {KEY_RIGHTCTRL, KEY_LEFTSHIFT}, codes("\x03")},
             Case{KEY_1, {KEY_LEFTCTRL}, codes(k_zero)},
             Case{KEY_A, {KEY_LEFTALT}, codes(k_zero)},
             Case{KEY_ENTER, {}, codes("\r")},
             Case{KEY_KPENTER, {}, codes("\r")},
             Case{KEY_ESC, {}, codes("\x1b")},
             Case{KEY_BACKSPACE, {}, codes("\b")},
             Case{KEY_TAB, {}, codes("\t")},
             Case{KEY_TAB, {KEY_LEFTSHIFT}, codes("\t")},
             Case{KEY_ENTER, {KEY_LEFTALT}, KeyTranslation{"", true, false}},
             Case{KEY_KPENTER, {KEY_RIGHTALT}, KeyTranslation{"", true, false}},
             Case{KEY_ESC, {KEY_LEFTALT}, codes(k_zero)},
             Case{KEY_SYSRQ, {}, KeyTranslation{"", false, true}},
             Case{KEY_DELETE, {}, codes(k_zero)},
             Case{KEY_LEFT, {}, codes(k_zero)},
             Case{KEY_F1, {}, codes(k_zero)},
             Case{KEY_PAUSE, {}, codes(k_zero)},
             Case{KEY_KP1, {}, codes(k_zero)},  // End, without NumLock
             Case{KEY_LEFTSHIFT, {}, codes("")},
             Case{KEY_LEFTMETA, {}, codes("")},
             Case{KEY_CAPSLOCK, {}, codes("")},
         })
        EXPECT_EQ(us.press(c.key, c.held), c.expected) << "key " << c.key;
    us.toggle(KEY_NUMLOCK);
    EXPECT_EQ(us.press(KEY_KP1), codes("1"));
    EXPECT_EQ(us.press(KEY_KPDOT), codes("."));
    EXPECT_TRUE(us.repeats(KEY_A));
    EXPECT_FALSE(us.repeats(KEY_LEFTSHIFT));
}

// A lock key gives nothing when it is pressed, as the compositor sends it: the key first, then
// the locked modifiers; the keypad then types by NumLock's state.
TEST(XkbKeys, LockKeysGiveNothingAndTheKeypadTypesByNumLock) {
    Layout us("us");
    ASSERT_TRUE(us.loaded());
    struct KeypadKey {
        int key;
        char const* with_num_lock;
        std::string without;  // digits and the point are arrows, Begin and Delete
    };
    std::vector<KeypadKey> const keypad = {
        {KEY_KP0, "0", k_zero},     {KEY_KP1, "1", k_zero},   {KEY_KP5, "5", k_zero},
        {KEY_KP9, "9", k_zero},     {KEY_KPDOT, ".", k_zero}, {KEY_KPSLASH, "/", "/"},
        {KEY_KPASTERISK, "*", "*"}, {KEY_KPMINUS, "-", "-"},  {KEY_KPPLUS, "+", "+"},
        {KEY_KPENTER, "\r", "\r"},
    };
    for (int lock : {KEY_CAPSLOCK, KEY_SCROLLLOCK, KEY_NUMLOCK}) {
        EXPECT_EQ(us.press(lock), codes("")) << "lock key " << lock << " turned on";
        us.toggle(lock);
    }
    for (KeypadKey const& key : keypad)
        EXPECT_EQ(us.press(key.key), codes(key.with_num_lock)) << "with NumLock: key " << key.key;
    EXPECT_EQ(us.press(KEY_NUMLOCK), codes("")) << "NumLock turned off";
    us.toggle(KEY_NUMLOCK);
    for (KeypadKey const& key : keypad)
        EXPECT_EQ(us.press(key.key), codes(key.without)) << "without NumLock: key " << key.key;
}

TEST(XkbKeys, AltGrDeadKeysAndCharactersOutsideTheSet) {
    Layout de("de");
    ASSERT_TRUE(de.loaded());
    EXPECT_EQ(de.press(KEY_Q, {KEY_RIGHTALT}), codes("@"));
    EXPECT_EQ(de.press(KEY_LEFTBRACE), codes("\x81"));          // ü
    EXPECT_EQ(de.press(KEY_MINUS), codes("\xe1"));              // ß as the set's beta
    EXPECT_EQ(de.press(KEY_E, {KEY_RIGHTALT}), codes(k_zero));  // € is not in the set
    EXPECT_EQ(de.press(KEY_GRAVE), codes(""));                  // dead ^ waits
    EXPECT_EQ(de.press(KEY_A), codes("\x83"));                  // â
    EXPECT_EQ(de.press(KEY_EQUAL), codes(""));                  // dead acute waits
    EXPECT_EQ(de.press(KEY_E), codes("\x82"));                  // é
}

TEST(XkbKeys, CtrlLetterByTheLetterOrOnOtherScriptsByThePosition) {
    Layout fr("fr");
    ASSERT_TRUE(fr.loaded());
    EXPECT_EQ(fr.press(KEY_Q), codes("a"));
    EXPECT_EQ(fr.press(KEY_Q, {KEY_LEFTCTRL}), codes("\x01"));
    Layout ru("ru");
    ASSERT_TRUE(ru.loaded());
    EXPECT_EQ(ru.press(KEY_C, {KEY_LEFTCTRL}), codes("\x03"));
    EXPECT_EQ(ru.press(KEY_F), codes(k_zero));  // Cyrillic a: no code in the set
}

}  // namespace
}  // namespace runes
