// The window's and the console's key rules, fed the messages and key events that Windows sends
// for each press: one code per key press, as the SDL window and the terminal give them.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "platform/windows/console_keys.hpp"
#include "platform/windows/window_keys.hpp"

namespace runes {
namespace {

struct KeyDownCase {
    char const* what;
    unsigned virtual_key;
    HeldModifiers held;
    bool repeat;
    KeyDecision expected;
};

TEST(WindowKeys, EachKeyDownGivesItsCodeOrWaitsForItsText) {
    std::string const zero(1, '\0');
    KeyDecision const typed{KeyAction::typed_text, {}};
    std::vector<KeyDownCase> const cases = {
        {"shift alone", VK_SHIFT, {}, false, {}},
        {"ctrl alone", VK_CONTROL, {false, true}, false, {}},
        {"alt alone", VK_MENU, {true, false}, false, {}},
        {"caps lock", VK_CAPITAL, {}, false, {}},
        {"windows key", VK_LWIN, {}, false, {}},
        {"printscreen down: the release saves", VK_SNAPSHOT, {}, false, {}},
        {"enter", VK_RETURN, {}, false, {KeyAction::codes, "\r"}},
        {"ctrl+enter", VK_RETURN, {false, true}, false, {KeyAction::codes, "\r"}},
        {"escape", VK_ESCAPE, {}, false, {KeyAction::codes, "\x1b"}},
        {"backspace", VK_BACK, {}, false, {KeyAction::codes, "\b"}},
        {"tab", VK_TAB, {}, false, {KeyAction::codes, "\t"}},
        {"delete", VK_DELETE, {}, false, {KeyAction::codes, zero}},
        {"alt+tab's tab", VK_TAB, {true, false}, false, {KeyAction::codes, zero}},
        {"alt+enter", VK_RETURN, {true, false}, false, {KeyAction::toggle_fullscreen, {}}},
        {"alt+enter held", VK_RETURN, {true, false}, true, {}},
        {"alt+f4 closes", VK_F4, {true, false}, false, {KeyAction::system_key, {}}},
        {"alt+a", 'A', {true, false}, false, {KeyAction::codes, zero}},
        {"alt+7", '7', {true, false}, false, {KeyAction::codes, zero}},
        {"ctrl+a", 'A', {false, true}, false, {KeyAction::codes, "\x01"}},
        {"ctrl+c is a key", 'C', {false, true}, false, {KeyAction::codes, "\x03"}},
        {"ctrl+z", 'Z', {false, true}, false, {KeyAction::codes, "\x1a"}},
        {"ctrl+1", '1', {false, true}, false, {KeyAction::codes, zero}},
        {"ctrl+break", VK_CANCEL, {false, true}, false, {KeyAction::codes, zero}},
        {"altgr types its text", 'Q', {true, true}, false, typed},
        {"a letter", 'A', {}, false, typed},
        {"a letter held", 'A', {}, true, typed},
        {"up arrow: no text comes, so 0", VK_UP, {}, false, typed},
        {"f1", VK_F1, {}, false, typed},
        {"keypad 1", VK_NUMPAD1, {}, false, typed},
    };
    for (KeyDownCase const& c : cases) {
        WindowKeyTranslator translator;
        EXPECT_EQ(translator.key_down(c.virtual_key, c.repeat, c.held), c.expected) << c.what;
    }
}

// A key press as the window takes it: the key-down, then what Windows posted for it when the
// key-down waits for typed text.
std::string window_press(unsigned virtual_key, std::wstring const& typed = L"") {
    WindowKeyTranslator translator;
    KeyDecision const decision = translator.key_down(virtual_key, false, {});
    if (decision.action != KeyAction::typed_text) return decision.codes;
    return decision.codes + translator.typed({typed, false});
}

// The keypad as Windows sends it: with NumLock, its own keys and their characters; without, the
// keys it stands for (Insert, End, Clear, ...), which type nothing.
struct KeypadCase {
    unsigned virtual_key;
    wchar_t character;  // 0: none typed
    std::string codes;
};
std::string const k_zero(1, '\0');
std::vector<KeypadCase> const k_keypad = {
    {VK_NUMPAD0, L'0', "0"},  {VK_NUMPAD5, L'5', "5"},  {VK_NUMPAD9, L'9', "9"},
    {VK_DECIMAL, L'.', "."},  {VK_DIVIDE, L'/', "/"},   {VK_MULTIPLY, L'*', "*"},
    {VK_SUBTRACT, L'-', "-"}, {VK_ADD, L'+', "+"},      {VK_INSERT, 0, k_zero},
    {VK_END, 0, k_zero},      {VK_CLEAR, 0, k_zero},    {VK_NEXT, 0, k_zero},
    {VK_DELETE, 0, k_zero},   {VK_RETURN, L'\r', "\r"},
};
std::vector<unsigned> const k_lock_keys = {VK_NUMLOCK, VK_CAPITAL, VK_SCROLL};

TEST(WindowKeys, KeypadKeysGiveOneCodeAndLockKeysNone) {
    for (KeypadCase const& key : k_keypad) {
        std::wstring const typed = key.character != 0 ? std::wstring(1, key.character) : L"";
        EXPECT_EQ(window_press(key.virtual_key, typed), key.codes) << "key " << key.virtual_key;
    }
    for (unsigned lock : k_lock_keys)
        EXPECT_EQ(window_press(lock), "") << "lock key " << lock;
    WindowKeyTranslator translator;
    EXPECT_EQ(translator.typed({L"", true}), "") << "a dead key waits for the next";
    EXPECT_EQ(translator.typed({L"\u00e9", false}), "\x82");
}

TEST(WindowKeys, PrintScreenActsOnItsReleaseOnly) {
    WindowKeyTranslator translator;
    EXPECT_TRUE(translator.key_up(VK_SNAPSHOT));
    EXPECT_FALSE(translator.key_up('A'));
    EXPECT_FALSE(translator.key_up(VK_MENU));
}

TEST(WindowKeys, TypedCharactersAreTheirCodePage437Codes) {
    WindowKeyTranslator translator;
    EXPECT_EQ(translator.character(L'a'), "a");
    EXPECT_EQ(translator.character(L' '), " ");
    EXPECT_EQ(translator.character(L'\u00e9'), "\x82");  // é
    EXPECT_EQ(translator.character(L'\u00a3'), "\x9c");  // £
    EXPECT_EQ(translator.character(L'\u20ac'), std::string(1, '\0')) << "no euro in code page 437";
    EXPECT_EQ(translator.character(L'\x1b'), "\x1b");
    // A character beyond 16 bits comes in two halves and is one key without a code.
    EXPECT_EQ(translator.character(static_cast<wchar_t>(0xD83D)), "");
    EXPECT_EQ(translator.character(static_cast<wchar_t>(0xDE00)), std::string(1, '\0'));
    EXPECT_EQ(translator.character(static_cast<wchar_t>(0xDE00)), "") << "a lone second half";
}

KEY_EVENT_RECORD key_event(bool down, WORD virtual_key, wchar_t character, DWORD state = 0,
                           WORD repeat = 1) {
    KEY_EVENT_RECORD key{};
    key.bKeyDown = down;
    key.wRepeatCount = repeat;
    key.wVirtualKeyCode = virtual_key;
    key.uChar.UnicodeChar = character;
    key.dwControlKeyState = state;
    return key;
}

struct ConsoleCase {
    char const* what;
    KEY_EVENT_RECORD key;
    std::string expected;
};

TEST(ConsoleKeys, KeypadKeysGiveOneCodeAndLockKeysNone) {
    for (KeypadCase const& key : k_keypad) {
        ConsoleKeyTranslator translator;
        EXPECT_EQ(translator.translate(key_event(true, static_cast<WORD>(key.virtual_key),
                                                 key.character, NUMLOCK_ON)),
                  key.codes)
            << "key " << key.virtual_key;
    }
    for (unsigned lock : k_lock_keys)
        for (DWORD state : {DWORD{0}, DWORD{NUMLOCK_ON | CAPSLOCK_ON | SCROLLLOCK_ON}}) {
            ConsoleKeyTranslator translator;
            EXPECT_EQ(translator.translate(key_event(true, static_cast<WORD>(lock), 0, state)), "")
                << "lock key " << lock << " in state " << state;
        }
    ConsoleKeyTranslator translator;
    EXPECT_EQ(translator.translate(key_event(true, 'A', L'A', CAPSLOCK_ON)), "A");
    EXPECT_EQ(translator.translate(key_event(true, 'A', L'\x01', LEFT_CTRL_PRESSED | NUMLOCK_ON)),
              "\x01");
}

TEST(ConsoleKeys, EachKeyEventGivesTheCodesOfItsPresses) {
    std::string const zero(1, '\0');
    std::vector<ConsoleCase> const cases = {
        {"a", key_event(true, 'A', L'a'), "a"},
        {"a released", key_event(false, 'A', L'a'), ""},
        {"a held: three repeats", key_event(true, 'A', L'a', 0, 3), "aaa"},
        {"shift alone", key_event(true, VK_SHIFT, 0, SHIFT_PRESSED), ""},
        {"alt alone", key_event(true, VK_MENU, 0, LEFT_ALT_PRESSED), ""},
        {"enter", key_event(true, VK_RETURN, L'\r'), "\r"},
        {"ctrl+enter, which types a line feed",
         key_event(true, VK_RETURN, L'\n', LEFT_CTRL_PRESSED), "\r"},
        {"escape", key_event(true, VK_ESCAPE, L'\x1b'), "\x1b"},
        {"backspace", key_event(true, VK_BACK, L'\b'), "\b"},
        {"delete", key_event(true, VK_DELETE, 0), zero},
        {"up arrow", key_event(true, VK_UP, 0), zero},
        {"f12", key_event(true, VK_F12, 0), zero},
        {"alt+a", key_event(true, 'A', L'a', LEFT_ALT_PRESSED), zero},
        {"ctrl+c with processed input off", key_event(true, 'C', L'\x03', LEFT_CTRL_PRESSED),
         "\x03"},
        {"ctrl+1", key_event(true, '1', 0, RIGHT_CTRL_PRESSED), zero},
        {"ctrl+break comes as a control event", key_event(true, VK_CANCEL, 0, LEFT_CTRL_PRESSED),
         ""},
        {"altgr+q on a German layout",
         key_event(true, 'Q', L'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED), "@"},
        {"e acute", key_event(true, 0, L'\u00e9'), "\x82"},
        {"alt+numpad digits compose", key_event(true, VK_NUMPAD1, 0, LEFT_ALT_PRESSED), ""},
        {"and the character comes with alt's release", key_event(false, VK_MENU, L'\u00e9'),
         "\x82"},
    };
    for (ConsoleCase const& c : cases) {
        ConsoleKeyTranslator translator;
        EXPECT_EQ(translator.translate(c.key), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace runes
