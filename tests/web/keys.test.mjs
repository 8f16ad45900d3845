// The page's key translation as a table: a browser key press -> the code wait_key returns, or
// null for presses the game leaves to the browser. Also which key a tap is.
import assert from "node:assert/strict";
import { test } from "node:test";

import { is_save_press, key_code } from "../../web/keys.js";
import { key_for_tap } from "../../web/touch.js";

const k_plain = { ctrl: false, alt: false, shift: false, meta: false, alt_graph: false, composing: false };

function press(key, code, modifiers = {}) {
    return { ...k_plain, key, code, ...modifiers };
}

test("key presses translate to the codes of wait_key", () => {
    const cases = [
        // printable characters come from the key's text, shifted or not, whatever the layout
        [press("a", "KeyA"), 97],
        [press("A", "KeyA", { shift: true }), 65],
        [press("7", "Digit7"), 55],
        [press("7", "Numpad7"), 55],
        [press(" ", "Space"), 32],
        [press("~", "Backquote", { shift: true }), 126],
        [press("z", "KeyY"), 122],
        [press("@", "KeyQ", { ctrl: true, alt: true, alt_graph: true }), 64],  // AltGr+Q
        // above ASCII the code point goes on; the web platform turns it into code page 437
        [press("é", "Digit2"), 0xE9],
        [press("€", "KeyE", { ctrl: true, alt: true, alt_graph: true }), 0x20AC],
        // keys with a code of their own
        [press("Enter", "Enter"), 13],
        [press("Enter", "NumpadEnter"), 13],
        [press("Escape", "Escape"), 27],
        [press("Backspace", "Backspace"), 8],
        [press("Tab", "Tab"), 9],
        [press("Tab", "Tab", { shift: true }), 0],
        // Ctrl+letter is 1-26, by the letter the layout shows, else the key's place
        [press("a", "KeyA", { ctrl: true }), 1],
        [press("c", "KeyC", { ctrl: true }), 3],
        [press("Z", "KeyZ", { ctrl: true, shift: true }), 26],
        [press("q", "KeyA", { ctrl: true }), 17],
        [press("ф", "KeyA", { ctrl: true }), 1],
        // keys without a character code are 0, with or without modifiers
        [press("ArrowUp", "ArrowUp"), 0],
        [press("ArrowUp", "ArrowUp", { alt: true }), 0],
        [press("Home", "Home"), 0],
        [press("End", "Numpad1"), 0],
        [press("PageUp", "PageUp"), 0],
        [press("PageDown", "PageDown"), 0],
        [press("Insert", "Insert"), 0],
        [press("Delete", "Delete"), 0],
        [press("F1", "F1"), 0],
        [press("F4", "F4"), 0],
        [press("F9", "F9", { shift: true }), 0],
        [press("F12", "F12", { shift: true }), 0],
        [press("Cancel", "Pause", { ctrl: true }), 0],
        [press("Pause", "Pause", { ctrl: true }), 0],
        [press("g", "KeyG", { alt: true }), 0],
        [press("f", "KeyF", { alt: true }), null],  // the browser's menu
        [press("å", "KeyA", { alt: true }), 0],  // Option+A on a Mac
        [press("3", "Digit3", { alt: true }), 0],
        // modifiers alone and presses the game leaves to the browser or the system
        [press("Shift", "ShiftLeft", { shift: true }), null],
        [press("Control", "ControlLeft", { ctrl: true }), null],
        [press("Alt", "AltLeft", { alt: true }), null],
        [press("AltGraph", "AltRight", { alt_graph: true }), null],
        [press("Meta", "MetaLeft", { meta: true }), null],
        [press("CapsLock", "CapsLock"), null],
        [press("NumLock", "NumLock"), null],
        [press("Dead", "BracketLeft"), null],
        [press("Unidentified", ""), null],
        [press("Process", "KeyA", { composing: true }), null],
        [press("c", "KeyC", { meta: true }), null],
        [press("+", "Equal", { ctrl: true, shift: true }), null],  // the browser's zoom
        [press("1", "Digit1", { ctrl: true }), null],
        [press("Tab", "Tab", { alt: true }), null],
        [press("ContextMenu", "ContextMenu"), null],
        // the browser's own keys: reload, address bar, full screen, developer tools, find,
        // print, back and forward, tabs; and Ctrl+S (Cmd+S), which saves the picture
        [press("F5", "F5"), null],
        [press("F5", "F5", { shift: true }), null],
        [press("r", "KeyR", { ctrl: true }), null],
        [press("R", "KeyR", { ctrl: true, shift: true }), null],
        [press("к", "KeyR", { ctrl: true }), null],  // Ctrl+R on a Cyrillic layout
        [press("F6", "F6"), null],
        [press("l", "KeyL", { ctrl: true }), null],
        [press("d", "KeyD", { alt: true }), null],
        [press("F11", "F11"), null],
        [press("F12", "F12"), null],
        [press("I", "KeyI", { ctrl: true, shift: true }), null],
        [press("f", "KeyF", { ctrl: true }), null],
        [press("p", "KeyP", { ctrl: true }), null],
        [press("ArrowLeft", "ArrowLeft", { alt: true }), null],
        [press("ArrowRight", "ArrowRight", { alt: true }), null],
        [press("Tab", "Tab", { ctrl: true }), null],
        // history, bookmarks, downloads, source, open, search, clearing the browsing data
        ...["h", "d", "j", "u", "o", "k", "e"].map((letter) =>
            [press(letter, `Key${letter.toUpperCase()}`, { ctrl: true }), null]),
        [press("Delete", "Delete", { ctrl: true, shift: true }), null],
        [press("B", "KeyB", { ctrl: true, shift: true }), null],
        [press("O", "KeyO", { ctrl: true, shift: true }), null],
        [press("s", "KeyS", { ctrl: true }), null],
        [press("s", "KeyS", { meta: true }), null],
        // their near neighbours stay the game's
        [press("i", "KeyI", { ctrl: true }), 9],
        [press("b", "KeyB", { ctrl: true }), 2],
        [press("Delete", "Delete", { ctrl: true }), 0],
        [press("D", "KeyD", { ctrl: true, shift: true }), 4],
        [press("ArrowLeft", "ArrowLeft", { ctrl: true }), 0],
        [press("l", "KeyL", { ctrl: true, alt: true, alt_graph: true }), 108],  // AltGr+L
        [press("a", "KeyS", { ctrl: true }), 1],  // the S key of a layout that labels it A
    ];
    for (const [event, code] of cases) assert.equal(key_code(event), code, JSON.stringify(event));
});

test("Ctrl+S and Cmd+S save the picture, by the letter the layout shows or the key's place", () => {
    const cases = [
        [press("s", "KeyS", { ctrl: true }), true],
        [press("s", "KeyS", { meta: true }), true],
        [press("ы", "KeyS", { ctrl: true }), true],
        [press("s", "KeyO", { ctrl: true }), true],  // Dvorak's S
        [press("S", "KeyS", { ctrl: true, shift: true }), true],
        [press("s", "KeyS"), false],
        [press("s", "KeyS", { ctrl: true, alt: true }), false],
        [press("o", "KeyS", { ctrl: true }), false],  // Dvorak's O
    ];
    for (const [event, saves] of cases) assert.equal(is_save_press(event), saves, JSON.stringify(event));
});

test("a tap chooses the main-menu entry on its line or the nearest next to it, else it is Space", () => {
    const menu = Array(25).fill("");
    menu[3] = "RUNES - A FUN & INTERESTING GAME";
    [1, 2, 3, 4, 5, 6, 7].forEach((n) => { menu[4 + 2 * n] = `${n}.-> ENTRY ${n}`; });  // rows 7-19
    menu[20] = "MAKE YOUR SELECTION HERE -->";
    const page = Array(25).fill("");
    page[22] = "Press spacebar to continue";
    const space = 32;
    const cases = [
        // text rows, position in rows from the top -> key
        [menu, 6.5, "1".charCodeAt(0)],   // on the entry's row (row 7)
        [menu, 6.01, "1".charCodeAt(0)],
        [menu, 7.2, "1".charCodeAt(0)],   // the blank row below it, nearer to entry 1
        [menu, 7.8, "2".charCodeAt(0)],   // the same row, nearer to entry 2
        [menu, 18.9, "7".charCodeAt(0)],
        [menu, 19.5, "7".charCodeAt(0)],  // below the last entry
        [menu, 5.5, "1".charCodeAt(0)],   // above the first
        [menu, 3.5, space],               // the title
        [menu, 20.5, space],              // the prompt
        [menu, 0, space],
        [menu, 24.99, space],
        [page, 22.5, space],
        [[], 12, space],                  // no text known yet
        [menu, null, space],              // off the picture
    ];
    for (const [rows, position, key] of cases)
        assert.equal(key_for_tap(rows, position), key, `at ${position} rows`);
});
