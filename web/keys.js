// Turns one browser key press into the code the game's wait_key returns (a character above ASCII
// as its code point, mapped by the web platform), or null for a press the game does not take (a
// modifier alone, a dead key, the system's and the browser's shortcuts, the page's own Ctrl+S).
// Called by page.js for every keydown; tested as a table by tests/web/keys.test.mjs.

// The game's codes of the keys that type no printable character, as src/text/key_codes.hpp names
// them; the key_codes_in_page test holds the two equal.
const k_key_none = 0;
const k_key_ctrl_a = 1;
const k_key_backspace = 8;
const k_key_tab = 9;
const k_key_enter = 13;
const k_key_escape = 27;

// Keys with a character code of their own.
const k_named_codes = new Map([
    ["Enter", k_key_enter],
    ["Escape", k_key_escape],
    ["Backspace", k_key_backspace],
    ["Tab", k_key_tab],
]);

// Keys the game takes without a character code: they come as k_key_none, with any modifier.
const k_keys_without_code = new Set([
    "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight",
    "Home", "End", "PageUp", "PageDown", "Insert", "Delete",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Cancel",  // Ctrl+Break
]);

// The browser's own keys for reloading, the address bar, full screen, the developer tools,
// finding, printing, history, bookmarks, downloads, the page's source, opening a file, searching
// and tabs: the game gives them no meaning beyond "a key", and a keyboard user must not be cut
// off from the browser.
const k_browser_shortcuts = new Set([
    "F5", "Shift+F5", "Ctrl+F5", "Ctrl+R", "Ctrl+Shift+R",
    "F6", "Ctrl+L", "Alt+D", "F10", "Alt+E", "Alt+F",
    "F11", "F12", "Ctrl+Shift+I", "Ctrl+Shift+J", "Ctrl+Shift+C",
    "Ctrl+F", "F3", "Shift+F3", "Ctrl+G", "Ctrl+Shift+G", "Ctrl+P",
    "Alt+ArrowLeft", "Alt+ArrowRight", "Alt+Home", "Ctrl+H", "Ctrl+Shift+Delete",
    "Ctrl+D", "Ctrl+Shift+B", "Ctrl+Shift+O", "Ctrl+J", "Ctrl+U", "Ctrl+O", "Ctrl+K", "Ctrl+E",
    "Ctrl+T", "Ctrl+N", "Ctrl+W", "Ctrl+Shift+T", "Ctrl+Shift+N", "Ctrl+Shift+W",
    "Ctrl+Tab", "Ctrl+Shift+Tab", "Ctrl+PageUp", "Ctrl+PageDown",
]);

// The letter of a key as its layout labels it, else as it stands on the keyboard ("KeyQ"), so
// that Ctrl+letter works on layouts whose letters are not Latin.
function chord_letter(press) {
    if (/^[a-zA-Z]$/.test(press.key)) return press.key.toUpperCase();
    const match = /^Key([A-Z])$/.exec(press.code);
    return match ? match[1] : null;
}

function is_chord_digit(press) {
    return /^[0-9]$/.test(press.key) || /^Digit[0-9]$/.test(press.code);
}

// A press as the shortcut tables name it: "Ctrl+Shift+R", "Alt+ArrowLeft", "F5".
function chord_name(press) {
    const chord = !press.alt_graph && (press.ctrl || press.alt);
    const modifiers = (chord && press.ctrl ? "Ctrl+" : "") + (chord && press.alt ? "Alt+" : "") +
        (press.shift ? "Shift+" : "");
    return modifiers + (chord ? chord_letter(press) ?? press.key : press.key);
}

// Ctrl+S (Cmd+S on a Mac) saves the picture on the screen instead of the page.
export function is_save_press(press) {
    return (press.ctrl || press.meta) && !press.alt && !press.alt_graph && chord_letter(press) === "S";
}

// press: {key, code, ctrl, alt, shift, meta, alt_graph, composing}, as in a KeyboardEvent.
export function key_code(press) {
    // The command key and an input method's composition belong to the system.
    if (press.meta || press.composing) return null;
    if (k_browser_shortcuts.has(chord_name(press)) || is_save_press(press)) return null;
    if (k_keys_without_code.has(press.key)) return k_key_none;
    if (press.ctrl && press.key === "Pause") return k_key_none;  // Ctrl+Break on some browsers
    // AltGr reports Ctrl and Alt as well; its character is the key the player meant.
    const chord = !press.alt_graph && (press.ctrl || press.alt);
    if (chord && press.alt)
        return chord_letter(press) !== null || is_chord_digit(press) ? k_key_none : null;
    if (chord && press.ctrl) {
        const letter = chord_letter(press);
        return letter === null ? null : k_key_ctrl_a + letter.charCodeAt(0) - "A".charCodeAt(0);
    }
    if (press.key === "Tab" && press.shift) return k_key_none;  // Shift+Tab has no character code
    if (k_named_codes.has(press.key)) return k_named_codes.get(press.key);
    return character_code(press.key);
}

// One printable character: its ASCII code, or above ASCII its Unicode code point, which the
// game's web platform turns into the code page 437 code (or drops, where the set has none).
function character_code(key) {
    if ([...key].length !== 1) return null;  // "Shift", "Dead", "Unidentified", "Process", ...
    const code = key.codePointAt(0);
    return code >= 32 && code !== 127 ? code : null;
}
