// The page around the game: starts the WebAssembly module, queues key presses in the order typed,
// shows the picture and says when the game has ended. Loaded by index.html; runes.js calls back.
import { key_code } from "./keys.js";
import { Picture } from "./picture.js";

// Key presses wait here, whether or not the game is waiting, until wait_key takes them.
class KeyQueue {
    constructor() {
        this.m_codes = [];
        this.m_waiting = null;  // the resolve of the game's pending wait
    }

    push(code) {
        if (this.m_waiting) {
            const resolve = this.m_waiting;
            this.m_waiting = null;
            resolve(code);
        } else {
            this.m_codes.push(code);
        }
    }

    take() {
        return this.m_codes.length > 0 ? this.m_codes.shift() : -1;
    }

    wait() {
        const code = this.take();
        if (code >= 0) return Promise.resolve(code);
        return new Promise((resolve) => { this.m_waiting = resolve; });
    }
}

const query = new URLSearchParams(location.search);
const picture = new Picture(document.getElementById("screen"), query.has("square"));
const keys = new KeyQueue();
const line = document.getElementById("line");

function on_key_down(event) {
    const code = key_code({
        key: event.key,
        code: event.code,
        ctrl: event.ctrlKey,
        alt: event.altKey,
        shift: event.shiftKey,
        meta: event.metaKey,
        alt_graph: event.getModifierState("AltGraph"),
        composing: event.isComposing,
    });
    if (code === null) return;
    event.preventDefault();  // the game has taken it: no scrolling, no focus moves, no reload
    keys.push(code);
}

function say(text) {
    picture.hide_canvas();
    line.textContent = text;
    line.hidden = false;
}

let title_shown = false;

// What the game's web platform calls (src/platform/web.cpp).
const page = {
    fixed_clock: query.get("clock"),
    enter_graphics() {
        line.hidden = true;
        picture.show_canvas();
    },
    present(rgb) {
        picture.show(rgb);
        if (!title_shown) performance.mark("runes title shown");
        title_shown = true;
    },
    take_key: () => keys.take(),
    wait_key: () => keys.wait(),
    show_error: (text) => say(text),
    show_ended() {
        window.removeEventListener("keydown", on_key_down);
        say("Rune Orvex has ended. To play again, reload this page.");
    },
};

window.addEventListener("keydown", on_key_down);
window.addEventListener("resize", () => picture.redraw());
import("./runes.js")
    .then((module) => module.default({ page, onAbort: (what) => say(`runes: the game stopped (${what})`) }))
    .catch((error) => say(`runes: the game could not start in this browser (${error})`));
