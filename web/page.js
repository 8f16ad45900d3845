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
// While the page asks whether there is a newer build: resolves true when one is loading instead
// of this one (see ask_for_newer_build).
let asking = null;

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
    element("keys").hidden = false;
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
        register_worker();
    }
}

// What the game's web platform calls (src/platform/web/web.cpp). The game starts while the page
// asks whether there is a newer build, but is seen only once the answer is no.
const page = {
    fixed_clock: query.get("clock"),
    enter_graphics(draw) {
        playing = true;
        if (asking === null) show_game(draw);
        else asking.then((reloading) => { if (!reloading && playing) show_game(draw); });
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

// After the title, so that it never slows the first visit; later visits then play offline.
function register_worker() {
    navigator.serviceWorker?.register("sw.js")
        .catch((error) => console.warn("No offline play, the service worker is not there:", error));
}

// With no answer in this time, the kept build plays.
const k_update_check_ms = 2000;
const k_update_install_ms = 20000;

function within(ms, promise) {
    return Promise.race([promise, new Promise((resolve) => { setTimeout(() => resolve(false), ms); })]);
}

// A visit answered by a kept build asks the server whether there is a newer one while the game
// loads unseen. If so, its worker keeps it and takes over at once, and the page loads again from
// it: the player only ever sees the newest build. Offline, or with no answer in time, the kept
// build plays. Gives a promise of whether the page is loading again, or null when there is
// nothing to ask: the files came from the network, the browser knows it is offline, or the page
// has just loaded again for the newest build (marked in its history entry, which a reload keeps).
function ask_for_newer_build() {
    if (history.state?.runes_newest_build) {
        history.replaceState(null, "");
        return null;
    }
    const workers = navigator.serviceWorker;
    return workers?.controller && navigator.onLine ? newer_build_loaded(workers, workers.controller) : null;
}

async function newer_build_loaded(workers, kept) {
    const taken_over = new Promise((resolve) => {
        workers.addEventListener("controllerchange", () => resolve(true), { once: true });
    });
    try {
        const registration = await workers.getRegistration();
        if (!registration || !await within(k_update_check_ms, registration.update().then(() => true))) return false;
        const worker = registration.installing ?? registration.waiting;
        if (!worker && workers.controller === kept) return false;
        const not_installed = new Promise((resolve) => {
            worker?.addEventListener("statechange", () => { if (worker.state === "redundant") resolve(false); });
        });
        if (!await within(k_update_install_ms, Promise.race([taken_over, not_installed]))) return false;
    } catch {
        return false;  // no network, or no server: the kept build plays
    }
    history.replaceState({ runes_newest_build: true }, "");
    location.reload();
    return true;
}

function failed(what) {
    console.error("Rune Orvex stopped:", what);  // the details, for whoever looks
    stop(title_shown
        ? "Rune Orvex stopped because of a fault in the game. Reload the page to play again."
        : "Rune Orvex could not load the game. Check the connection, then reload the page to try again.",
         true);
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
    asking = ask_for_newer_build();
    import("./runes.js")
        .then((module) => module.default({ page, onAbort: failed }))
        .catch(failed);
}

start();
