// The page around the game: starts the WebAssembly module, queues key presses and taps in the
// order made, shows the picture and its text, and says in words when the game cannot go on.
// Loaded by index.html; runes.js calls back through `page` (src/platform/web/web.cpp).
import { is_save_press, key_code } from "./keys.js";
import { Picture } from "./picture.js";
import { save_picture } from "./save.js";
import { attach_key_buttons, attach_touch, key_for_tap } from "./touch.js";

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
const square_pixels = query.has("square");
document.body.classList.toggle("square-pixels", square_pixels);
const element = (id) => document.getElementById(id);
const picture = new Picture(element("screen"), square_pixels);
const keys = new KeyQueue();
let screen_rows = [];  // the text of the screen's 25 rows, for taps on the menu
let playing = false;
let title_shown = false;
let page_text = null;  // the text of the page drawn last, kept until the canvas shows
let canvas_shown = false;

function press_of(event) {
    return {
        key: event.key,
        code: event.code,
        ctrl: event.ctrlKey,
        alt: event.altKey,
        shift: event.shiftKey,
        meta: event.metaKey,
        alt_graph: event.getModifierState("AltGraph"),
        composing: event.isComposing,
    };
}

// The picture as a window of twice the base size shows it: sharp on phones and in messages.
function save() {
    if (!playing) return;
    const [width, height] = square_pixels ? [1280, 700] : [1280, 960];
    save_picture(picture.snapshot(width, height))
        .catch((error) => console.warn("The picture was not saved:", error));
}

function on_key_down(event) {
    const press = press_of(event);
    if (is_save_press(press)) {
        event.preventDefault();  // the picture, not the page
        save();
        return;
    }
    const code = key_code(press);
    if (code === null) return;
    event.preventDefault();  // the game has taken it: no scrolling, no focus moves
    keys.push(code);
}

// Every later key is the browser's again, F5 and Ctrl+R included.
function stop(text, can_retry) {
    playing = false;
    canvas_shown = false;
    window.removeEventListener("keydown", on_key_down);
    picture.hide_canvas();
    element("keys").hidden = true;
    element("hint").hidden = true;
    element("screen-text").replaceChildren();
    element("line").textContent = text;
    element("line").hidden = false;
    element("retry").hidden = !can_retry;
}

// The text of the page now on the screen as the game reads it, one paragraph a line: for screen
// readers, and on an upright phone to read from its top. The rows are for taps on the menu.
function show_text({ rows, lines }) {
    screen_rows = rows.split("\n");
    const text = element("screen-text");
    text.replaceChildren(...lines.split("\n").filter((row) => row !== "").map((row) => {
        const line = document.createElement("p");
        line.textContent = row;
        return line;
    }));
    text.scrollTop = 0;
}

function show_game(draw) {
    element("line").hidden = true;
    element("keys").classList.remove("before-game");
    element("hint").hidden = false;
    picture.show_canvas(draw);
    canvas_shown = true;
    if (page_text !== null) show_page(page_text);
}

function show_page(text) {
    try {
        picture.redraw();
    } catch (error) {
        failed(error);  // not thrown on into the game, which then only waits
        return;
    }
    show_text(text);
    if (!title_shown) {
        performance.mark("runes title shown");
        title_shown = true;
        keep_up_to_date();
    }
}

// What the game's web platform calls (src/platform/web/web.cpp).
const page = {
    fixed_clock: query.get("clock"),
    enter_graphics(draw) {
        playing = true;
        show_game(draw);
    },
    present(rows, lines) {
        page_text = { rows, lines };
        if (canvas_shown) show_page(page_text);
    },
    take_key: () => keys.take(),
    wait_key: () => keys.wait(),
    show_error: (text) => stop(text, false),
    show_ended: () => stop("Rune Orvex has ended. To play again, reload this page.", true),
};

// After the title, so that it never slows a visit. The first visit registers the worker, which
// keeps this build, and later visits then play offline; each later one asks the server for a
// newer build, which the worker keeps for the pages that open after it while this one plays on.
// The page never waits for that answer, which a browser gets round to only when it will (one
// just started, a second or two later).
function keep_up_to_date() {
    const workers = navigator.serviceWorker;
    if (!workers) return;
    if (!workers.controller) {
        workers.register("sw.js")
            .catch((error) => console.warn("No offline play, the service worker is not there:", error));
        return;
    }
    workers.getRegistration()
        .then((registration) => registration?.update())
        .catch(() => {});  // offline, or no server: the kept build plays again next time
}

// The game's files came, but are not ones that run together: damaged, or of two builds.
class DamagedFiles extends Error {
    constructor(message, options) {
        super(message, options);
        this.name = "DamagedFiles";
    }
}

// The game's module, fetched, compiled and started here rather than by its loader, so that a
// file that did not come (the connection) is told from one that came and will not run. Called by
// runes.js with the module's imports and what takes the started module.
function start_module(imports, receive) {
    const damaged = (error) => { throw new DamagedFiles(error.message, { cause: error }); };
    fetch("runes.wasm", { credentials: "same-origin" })
        .then((response) => {
            if (!response.ok) throw new Error(`runes.wasm: the server answered ${response.status}`);
            // Compiled as it comes where the server says what it is, as it must be for that.
            const compiled = response.headers.get("Content-Type")?.split(";")[0].trim() === "application/wasm"
                ? WebAssembly.compileStreaming(response)
                : response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
            return compiled.catch((error) => (error instanceof WebAssembly.CompileError ? damaged(error) : Promise.reject(error)));
        })
        .then((module) => WebAssembly.instantiate(module, imports).then((instance) => {
            try {
                receive(instance, module);
            } catch (error) {
                damaged(error);  // not the exports that this runes.js looks for
            }
        }, damaged))
        .catch(failed);
    return {};
}

// The retry button fetches the page's files anew past the browser's cache, and then reloads: a
// plain reload could take the damaged ones from the cache again.
function retry_fetching_again() {
    const plain = element("retry");
    const button = plain.cloneNode(true);  // without index.html's plain reload
    plain.replaceWith(button);
    button.addEventListener("click", () => {
        button.disabled = true;
        const files = [...document.querySelectorAll("link[href], script[src]")].map((link) => link.href || link.src);
        Promise.allSettled(files.map((file) => fetch(file, { cache: "reload" }))).then(() => location.reload());
    });
}

let fault_shown = false;

function failed(what) {
    console.error("Rune Orvex stopped:", what);  // the details, for whoever looks
    if (fault_shown) return;  // the first fault says what went wrong; the rest follow from it
    fault_shown = true;
    if (title_shown) {
        stop("Rune Orvex stopped because of a fault in the game. Reload the page to play again.", true);
    } else if (what instanceof DamagedFiles || what instanceof SyntaxError) {
        stop("Rune Orvex could not start: its files are damaged or come from two different builds of the game. " +
             "Reload the page to fetch them again.", true);
        retry_fetching_again();
    } else {
        stop("Rune Orvex could not load the game. Check the connection, then reload the page to try again.", true);
    }
}

function start() {
    window.onerror = null;  // page.js runs: index.html's last-resort message is not needed
    if (location.protocol === "file:") return;  // index.html has said how to serve it
    if (typeof WebAssembly !== "object") {
        stop("Rune Orvex needs WebAssembly, which this browser lacks or has switched off.", false);
        return;
    }
    window.addEventListener("keydown", on_key_down);
    const tap = (x, y) => keys.push(key_for_tap(screen_rows, picture.row_at(x, y)));
    attach_touch(element("screen"), tap, save);
    attach_key_buttons(element("keys"), (code) => keys.push(code), save);
    import("./runes.js")
        .then((module) => module.default({ page, onAbort: failed, instantiateWasm: start_module }))
        .catch(failed);
}

start();
