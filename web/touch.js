// Touch and pen input for phones and tablets: a tap on the picture is Space, or the main-menu
// entry on the line tapped; a long press saves the picture; the on-screen keys type their key.
// Attached by page.js; key_for_tap is tested as a table by tests/web/keys.test.mjs.
const k_space = 32;
const k_long_press_ms = 500;
const k_tap_slop_px = 12;  // how far a finger may wander in CSS pixels and still tap
const k_menu_entry = /^([1-7])\.->/;

// The key of a tap at `position`, in text rows from the top of the screen (0 to 25; null off
// the picture), given the text of the screen's 25 rows: a main-menu entry on that row or the
// next one nearest, else Space. A fingertip covers several rows of a phone's picture, and the
// entries stand a row apart.
export function key_for_tap(rows, position) {
    if (position === null) return k_space;
    const row = Math.floor(position);
    const entry = (r) => k_menu_entry.exec(rows[r] ?? "")?.[1];
    const nearest = [row, row - 1, row + 1]
        .filter((r) => entry(r) !== undefined)
        .sort((a, b) => Math.abs(a + 0.5 - position) - Math.abs(b + 0.5 - position))[0];
    return nearest === undefined ? k_space : entry(nearest).charCodeAt(0);
}

// The click a browser sends after a tap goes to whatever the tap has left under the finger
// (the reload button, when the tap ended the game), and preventing pointerup does not stop it:
// the tap has acted already, so its click is dropped before anything sees it. A new press or key
// means that no such click is coming.
function drop_clicks_after_taps(view) {
    const due = { click: false };
    const not_due = () => { due.click = false; };
    view.addEventListener("pointerdown", not_due, true);
    view.addEventListener("keydown", not_due, true);
    view.addEventListener("click", (event) => {
        if (!due.click) return;
        due.click = false;
        event.preventDefault();
        event.stopImmediatePropagation();
    }, true);
    return due;
}

// on_tap(client_x, client_y), on_long_press(); mice are left alone, so a click that only brings
// the window forward is no key.
export function attach_touch(canvas, on_tap, on_long_press) {
    const after_tap = drop_clicks_after_taps(canvas.ownerDocument.defaultView);
    let press = null;
    canvas.addEventListener("pointerdown", (event) => {
        if (event.pointerType === "mouse" || !event.isPrimary) return;
        press = { id: event.pointerId, x: event.clientX, y: event.clientY, time: event.timeStamp };
    });
    canvas.addEventListener("pointermove", (event) => {
        if (press?.id !== event.pointerId) return;
        if (Math.hypot(event.clientX - press.x, event.clientY - press.y) > k_tap_slop_px) press = null;
    });
    canvas.addEventListener("pointercancel", () => { press = null; });
    canvas.addEventListener("pointerup", (event) => {
        if (press?.id !== event.pointerId) return;
        const held = event.timeStamp - press.time;
        press = null;
        event.preventDefault();
        after_tap.click = true;
        if (held >= k_long_press_ms) {
            on_long_press();
        } else {
            on_tap(event.clientX, event.clientY);
        }
    });
    // The long press is ours, not the browser's menu for the picture.
    canvas.addEventListener("contextmenu", (event) => event.preventDefault());
}

// on_code(code) for the keys 1-7, Space, Enter and Esc; on_save() for Save.
export function attach_key_buttons(keys, on_code, on_save) {
    keys.addEventListener("click", (event) => {
        const button = event.target.closest("button");
        if (!button) return;
        button.blur();  // a keyboard's Space must not press the button again
        if (button.dataset.code) on_code(Number(button.dataset.code));
        else if ("save" in button.dataset) on_save();
    });
}
