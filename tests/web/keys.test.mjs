// The page's key translation as a table: a browser key press -> the code wait_key returns, or
// null for presses the game leaves to the browser. Also the canvas layout's arithmetic.
import assert from "node:assert/strict";
import { test } from "node:test";

import { key_code } from "../../web/keys.js";
import { picture_layout } from "../../web/picture.js";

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
        [press("ArrowLeft", "ArrowLeft", { alt: true }), 0],
        [press("Home", "Home"), 0],
        [press("End", "Numpad1"), 0],
        [press("PageUp", "PageUp"), 0],
        [press("PageDown", "PageDown"), 0],
        [press("Insert", "Insert"), 0],
        [press("Delete", "Delete"), 0],
        [press("F1", "F1"), 0],
        [press("F12", "F12", { shift: true }), 0],
        [press("Cancel", "Pause", { ctrl: true }), 0],
        [press("Pause", "Pause", { ctrl: true }), 0],
        [press("f", "KeyF", { alt: true }), 0],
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
    ];
    for (const [event, code] of cases) assert.equal(key_code(event), code, JSON.stringify(event));
});

test("the canvas takes the largest 4:3 (or 640:350) size that fits, enlarged by whole factors first", () => {
    const cases = [
        // view width, height, square pixels -> canvas width, height, whole factors
        [[640, 350, true], { width: 640, height: 350, factor_x: 1, factor_y: 1 }],
        [[1280, 700, true], { width: 1280, height: 700, factor_x: 2, factor_y: 2 }],
        [[1280, 720, false], { width: 960, height: 720, factor_x: 1, factor_y: 2 }],
        [[1920, 1080, false], { width: 1440, height: 1080, factor_x: 2, factor_y: 3 }],
        [[800, 1000, false], { width: 800, height: 600, factor_x: 1, factor_y: 1 }],
        [[320, 240, false], { width: 320, height: 240, factor_x: 1, factor_y: 1 }],
        [[0, 0, false], { width: 1, height: 1, factor_x: 1, factor_y: 1 }],
    ];
    for (const [[width, height, square], layout] of cases)
        assert.deepEqual(picture_layout(width, height, square), layout, `${width} x ${height}`);
});
