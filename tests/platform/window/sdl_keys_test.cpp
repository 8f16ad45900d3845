#include "platform/window/sdl_keys.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace runes {
namespace {

// Event sequences as SDL 2.26 delivered them on X11 (recorded on Xvfb with xdotool), unless the
// case says otherwise. Layouts: us unless named.
SDL_Event key(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym = {scancode, sym, mod, 0};
    return event;
}
SDL_Event down(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = 0, Uint8 repeat = 0) {
    return key(SDL_KEYDOWN, scancode, sym, mod, repeat);
}
SDL_Event up(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = 0) {
    return key(SDL_KEYUP, scancode, sym, mod);
}
SDL_Event text(char const* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    return event;
}
SDL_Event end_of_events() {  // stands for the moment the platform finds SDL's queue empty
    SDL_Event event{};
    event.type = SDL_LASTEVENT;
    return event;
}

constexpr Uint16 k_num = KMOD_NUM;
constexpr SDL_Keycode k_dead_acute = SDLK_SCANCODE_MASK;  // no keycode of its own

// An event and who delivered it: on X11 a key press the input method took for a composition
// reaches SDL without the window system's own event (the platform tells them apart).
struct Step {
    Step(SDL_Event e, KeyPressSource s = KeyPressSource::window_system) : event(e), source(s) {}
    SDL_Event event;
    KeyPressSource source;
};
Step composing(SDL_Event event) {
    return {event, KeyPressSource::composing};
}

struct Translated {
    std::string codes;
    int fullscreen_toggles = 0;
    int screens_saved = 0;
};

Translated run(std::vector<Step> const& steps) {
    SdlKeyTranslator translator;
    Translated result;
    auto take = [&result](KeyTranslation const& translation) {
        result.codes += translation.codes;
        result.fullscreen_toggles += translation.toggle_fullscreen ? 1 : 0;
        result.screens_saved += translation.save_screen ? 1 : 0;
    };
    for (Step const& step : steps)
        take(step.event.type == SDL_LASTEVENT ? translator.end_of_events()
                                              : translator.translate(step.event, step.source));
    take(translator.end_of_events());
    return result;
}

struct Case {
    char const* name;
    std::vector<Step> events;
    std::string codes;
};

std::vector<Case> const k_cases = {
    {"letter", {down(SDL_SCANCODE_A, 'a'), text("a"), up(SDL_SCANCODE_A, 'a')}, "a"},
    {"shifted letter",
     {down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT), down(SDL_SCANCODE_A, 'a', KMOD_LSHIFT),
      text("A"), up(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT), up(SDL_SCANCODE_A, 'a')},
     "A"},
    {"space", {down(SDL_SCANCODE_SPACE, ' '), text(" "), up(SDL_SCANCODE_SPACE, ' ')}, " "},
    {"Alt+a gives one 0",
     {down(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT), down(SDL_SCANCODE_A, 'a', KMOD_LALT),
      text("a"), up(SDL_SCANCODE_LALT, SDLK_LALT), up(SDL_SCANCODE_A, 'a')},
     std::string(1, '\0')},
    {"Alt+digit",
     {down(SDL_SCANCODE_7, '7', KMOD_LALT), text("7"), up(SDL_SCANCODE_7, '7')},
     std::string(1, '\0')},
    {"right Alt+a on us is Alt+a",
     {down(SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT | k_num),
      down(SDL_SCANCODE_A, 'a', KMOD_RALT | k_num), text("a"),
      up(SDL_SCANCODE_RALT, SDLK_RALT, k_num), up(SDL_SCANCODE_A, 'a', k_num)},
     std::string(1, '\0')},
    {"right Alt with a key that types nothing",
     {down(SDL_SCANCODE_X, 'x', KMOD_RALT), up(SDL_SCANCODE_X, 'x')},
     std::string(1, '\0')},
    {"AltGr+q on de gives @",
     {down(SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT | k_num),
      down(SDL_SCANCODE_Q, 'q', KMOD_RALT | k_num), text("@"),
      up(SDL_SCANCODE_RALT, SDLK_RALT, k_num), up(SDL_SCANCODE_Q, 'q', k_num)},
     "@"},
    {"AltGr as Ctrl+right Alt (the Windows way) is not Ctrl",
     {down(SDL_SCANCODE_Q, 'q', KMOD_LCTRL | KMOD_RALT), text("@"), up(SDL_SCANCODE_Q, 'q')},
     "@"},
    {"AltGr+e on de types a euro sign, which has no code: 0",
     {down(SDL_SCANCODE_E, 'e', KMOD_RALT), text("\xE2\x82\xAC"), up(SDL_SCANCODE_E, 'e')},
     std::string(1, '\0')},
    {"AltGr with a dead key on fr, then n, gives one code",
     {down(SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT),
      composing(down(SDL_SCANCODE_2, 0xE9, KMOD_RALT)), up(SDL_SCANCODE_2, 0xE9, KMOD_RALT),
      up(SDL_SCANCODE_RALT, SDLK_RALT), end_of_events(), composing(down(SDL_SCANCODE_N, 'n')),
      text("\xC3\xB1"), up(SDL_SCANCODE_N, 'n')},
     "\xA4"},
    {"dead key then letter gives one code",
     {down(SDL_SCANCODE_EQUALS, k_dead_acute, k_num), up(SDL_SCANCODE_EQUALS, k_dead_acute, k_num),
      down(SDL_SCANCODE_E, 'e', k_num), text("\xC3\xA9"), up(SDL_SCANCODE_E, 'e', k_num)},
     "\x82"},
    {"Ctrl+a", {down(SDL_SCANCODE_A, 'a', KMOD_LCTRL), up(SDL_SCANCODE_A, 'a')}, "\x01"},
    {"Ctrl+Shift+z", {down(SDL_SCANCODE_Z, 'z', KMOD_LCTRL | KMOD_LSHIFT)}, "\x1A"},
    {"Ctrl+C is 3", {down(SDL_SCANCODE_C, 'c', KMOD_RCTRL), up(SDL_SCANCODE_C, 'c')}, "\x03"},
    {"Ctrl+1 counts once",
     {down(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL), down(SDL_SCANCODE_1, '1', KMOD_LCTRL),
      text("1"), up(SDL_SCANCODE_LCTRL, SDLK_LCTRL), up(SDL_SCANCODE_1, '1')},
     std::string(1, '\0')},
    {"Ctrl+C on ru gives 3 by the key's position",
     {down(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL | k_num),
      down(SDL_SCANCODE_C, 0x441, KMOD_LCTRL | k_num), text("\xD1\x81"),
      up(SDL_SCANCODE_LCTRL, SDLK_LCTRL, k_num), up(SDL_SCANCODE_C, 0x441, k_num)},
     "\x03"},
    {"Ctrl+A on fr gives 1 by the letter",
     {down(SDL_SCANCODE_Q, 'a', KMOD_LCTRL), up(SDL_SCANCODE_Q, 'a')},
     "\x01"},
    {"a Cyrillic letter has no code: 0",
     {down(SDL_SCANCODE_C, 0x441), text("\xD1\x81")},
     std::string(1, '\0')},
    {"text after Ctrl+a without its own text still counts",
     {down(SDL_SCANCODE_A, 'a', KMOD_LCTRL), up(SDL_SCANCODE_A, 'a'), down(SDL_SCANCODE_B, 'b'),
      text("b"), up(SDL_SCANCODE_B, 'b')},
     "\x01"
     "b"},
    {"Enter, keypad Enter, Esc, Backspace, Tab",
     {down(SDL_SCANCODE_RETURN, SDLK_RETURN), down(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER),
      down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), down(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE),
      down(SDL_SCANCODE_TAB, SDLK_TAB)},
     "\r\r\x1B\b\t"},
    {"Delete (127 to SDL) gives 0",
     {down(SDL_SCANCODE_DELETE, SDLK_DELETE), up(SDL_SCANCODE_DELETE, SDLK_DELETE)},
     std::string(1, '\0')},
    {"arrows, F1, F12, Home, End, Page Up/Down, Insert",
     {down(SDL_SCANCODE_UP, SDLK_UP), down(SDL_SCANCODE_LEFT, SDLK_LEFT),
      down(SDL_SCANCODE_F1, SDLK_F1), down(SDL_SCANCODE_F12, SDLK_F12, KMOD_LSHIFT),
      down(SDL_SCANCODE_HOME, SDLK_HOME), down(SDL_SCANCODE_END, SDLK_END),
      down(SDL_SCANCODE_PAGEUP, SDLK_PAGEUP), down(SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN),
      down(SDL_SCANCODE_INSERT, SDLK_INSERT)},
     std::string(9, '\0')},
    {"Pause, Ctrl+Break, Menu, a media key and F13 give 0 each",
     {down(SDL_SCANCODE_PAUSE, SDLK_PAUSE), down(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL),
      down(SDL_SCANCODE_APPLICATION, SDLK_APPLICATION), down(SDL_SCANCODE_MUTE, SDLK_AUDIOMUTE),
      down(SDL_SCANCODE_F13, SDLK_F13)},
     std::string(5, '\0')},
    {"keypad plus types + once, with or without NumLock",
     {down(SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS), text("+"), up(SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS)},
     "+"},
    {"PrintScreen gives the game nothing",
     {down(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN),
      up(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN)},
     ""},
    {"keypad 5 with NumLock gives 5 once",
     {down(SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, k_num),
      down(SDL_SCANCODE_KP_5, SDLK_KP_5, k_num), text("5"),
      up(SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, k_num),
      up(SDL_SCANCODE_KP_5, SDLK_KP_5, k_num)},
     "5"},
    {"keypad 5 with NumLock just turned on, before SDL reports it",
     {down(SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR), down(SDL_SCANCODE_KP_5, SDLK_KP_5),
      text("5"), up(SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR),
      up(SDL_SCANCODE_KP_5, SDLK_KP_5)},
     "5"},
    {"keypad 8 without NumLock is an arrow, given at once",
     {down(SDL_SCANCODE_KP_8, SDLK_KP_8), end_of_events()},
     std::string(1, '\0')},
    {"keypad keys held without NumLock repeat",
     {down(SDL_SCANCODE_KP_2, SDLK_KP_2), down(SDL_SCANCODE_KP_2, SDLK_KP_2, 0, 1),
      up(SDL_SCANCODE_KP_2, SDLK_KP_2)},
     std::string(2, '\0')},
    {"auto-repeat gives further presses",
     {down(SDL_SCANCODE_A, 'a'), text("a"), down(SDL_SCANCODE_A, 'a', 0, 1), text("a"),
      down(SDL_SCANCODE_A, 'a', KMOD_LCTRL, 1), up(SDL_SCANCODE_A, 'a')},
     "aa\x01"},
    {"modifiers alone give nothing",
     {down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT), up(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT),
      down(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL),
      down(SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT), down(SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK),
      down(SDL_SCANCODE_LGUI, SDLK_LGUI)},
     ""},
    {"text typed as a whole by an input method",
     {text("a\xC3\xBC"
           "b")},
     "a\x81"
     "b"},
};

TEST(SdlKeyTranslator, GivesOneCodePerKeyPress) {
    for (Case const& c : k_cases)
        EXPECT_EQ(run(c.events).codes, c.codes) << c.name;
}

// A keypad key: the text it types with NumLock (SDL's keycode stays the keypad's either way), and
// its codes without NumLock, when digits and the point type nothing and are arrows or Delete.
struct KeypadKey {
    SDL_Scancode scancode;
    SDL_Keycode sym;
    char const* text;
    std::string without_num_lock;
};

TEST(SdlKeyTranslator, KeypadKeysGiveOneCodeWithOrWithoutNumLock) {
    std::string const zero(1, '\0');
    std::vector<KeypadKey> const keys = {
        {SDL_SCANCODE_KP_0, SDLK_KP_0, "0", zero},
        {SDL_SCANCODE_KP_1, SDLK_KP_1, "1", zero},
        {SDL_SCANCODE_KP_5, SDLK_KP_5, "5", zero},
        {SDL_SCANCODE_KP_9, SDLK_KP_9, "9", zero},
        {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, ".", zero},
        {SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, "/", "/"},
        {SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, "*", "*"},
        {SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, "-", "-"},
        {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, "+", "+"},
    };
    for (KeypadKey const& key : keys) {
        EXPECT_EQ(run({down(key.scancode, key.sym, k_num), text(key.text), end_of_events(),
                       up(key.scancode, key.sym, k_num)})
                      .codes,
                  key.text)
            << "with NumLock: " << key.text;
        std::vector<Step> without = {down(key.scancode, key.sym)};
        if (key.without_num_lock != zero) without.push_back(text(key.text));
        without.push_back(end_of_events());
        without.push_back(up(key.scancode, key.sym));
        EXPECT_EQ(run(without).codes, key.without_num_lock) << "without NumLock: " << key.text;
    }
    // SDL sends no text for a control character.
    EXPECT_EQ(run({down(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, k_num)}).codes, "\r");
}

TEST(SdlKeyTranslator, LockKeysPressedGiveNothingInEitherState) {
    for (Uint16 mod : {Uint16{0}, k_num, Uint16(k_num | KMOD_CAPS)})
        for (auto [scancode, sym] : {std::pair{SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR},
                                     std::pair{SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK},
                                     std::pair{SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK}})
            EXPECT_EQ(
                run({down(scancode, sym, mod), end_of_events(), up(scancode, sym, mod)}).codes, "")
                << SDL_GetKeyName(sym) << " with modifiers " << mod;
}

TEST(SdlKeyTranslator, AltEnterTogglesFullscreenAndGivesNoKey) {
    for (SDL_Keycode enter : {SDLK_RETURN, SDLK_KP_ENTER}) {
        Translated const result =
            run({down(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT),
                 down(SDL_SCANCODE_RETURN, enter, KMOD_LALT), up(SDL_SCANCODE_RETURN, enter),
                 up(SDL_SCANCODE_LALT, SDLK_LALT)});
        EXPECT_EQ(result.codes, "");
        EXPECT_EQ(result.fullscreen_toggles, 1);
    }
    EXPECT_EQ(run({down(SDL_SCANCODE_RETURN, SDLK_RETURN)}).fullscreen_toggles, 0);
}

TEST(SdlKeyTranslator, HeldDownAltEnterAndPrintScreenActOncePerPress) {
    std::vector<Step> held = {down(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT)};
    for (Uint8 repeat : {0, 1, 1, 1})
        held.push_back(down(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, repeat));
    held.push_back(up(SDL_SCANCODE_LALT, SDLK_LALT));  // Alt let go first: Enter still repeats
    held.push_back(down(SDL_SCANCODE_RETURN, SDLK_RETURN, 0, 1));
    held.push_back(up(SDL_SCANCODE_RETURN, SDLK_RETURN));
    for (Uint8 repeat : {0, 1, 1})
        held.push_back(down(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, 0, repeat));
    held.push_back(up(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN));
    held.push_back(down(SDL_SCANCODE_RETURN, SDLK_RETURN));  // a new press is a key again
    Translated const result = run(held);
    EXPECT_EQ(result.fullscreen_toggles, 1);
    EXPECT_EQ(result.screens_saved, 1);
    EXPECT_EQ(result.codes, "\r");
}

}  // namespace
}  // namespace runes
