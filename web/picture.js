// Shows the game's picture on the page's canvas, which covers the stage in its own device
// pixels. The picture comes from the game's code, scaled and letterboxed exactly as the window
// shows it at that size; here it is only put on the canvas. Used by page.js.

// The browser's own count of device pixels where it has one; it is off under some zoom
// emulations, where it gives CSS pixels, so it must agree with the CSS size times the ratio.
function device_size(element, entry) {
    const scale = window.devicePixelRatio || 1;
    const rect = element.getBoundingClientRect();
    const width = Math.max(1, Math.round(rect.width * scale));
    const height = Math.max(1, Math.round(rect.height * scale));
    const box = entry?.devicePixelContentBoxSize?.[0];
    if (box && box.inlineSize > 0 && box.blockSize > 0 &&
        Math.abs(box.inlineSize - width) <= 1 && Math.abs(box.blockSize - height) <= 1)
        return { width: box.inlineSize, height: box.blockSize };
    return { width, height };
}

export class Picture {
    constructor(canvas, square_pixels) {
        this.m_canvas = canvas;
        this.m_square_pixels = square_pixels;
        this.m_draw = null;    // (width, height, square) -> {image, place}, from the game
        this.m_entry = null;   // the last size the browser reported for the canvas
        this.m_place = null;   // where the picture lies in it
        this.watch_size();
    }

    show_canvas(draw) {
        this.m_draw = draw;
        this.m_canvas.hidden = false;
    }

    hide_canvas() {
        this.m_canvas.hidden = true;
    }

    // The picture as a window of that size shows it, on a canvas of its own, for saving.
    snapshot(width, height) {
        const canvas = document.createElement("canvas");
        canvas.width = width;
        canvas.height = height;
        canvas.getContext("2d").putImageData(this.m_draw(width, height, this.m_square_pixels).image, 0, 0);
        return canvas;
    }

    // Where a point of the page falls on the picture, in text rows from its top (0 to 25), or
    // null off the picture.
    row_at(client_x, client_y) {
        const box = this.m_canvas.getBoundingClientRect();
        const place = this.m_place;
        if (!place || box.width === 0 || box.height === 0) return null;
        const x = ((client_x - box.left) / box.width) * this.m_canvas.width - place.x;
        const y = ((client_y - box.top) / box.height) * this.m_canvas.height - place.y;
        if (x < 0 || y < 0 || x >= place.width || y >= place.height) return null;
        return (y / place.height) * 25;
    }

    // The canvas' size in device pixels as the browser lays it out, on every resize and zoom.
    watch_size() {
        const update = (entry) => {
            this.m_entry = entry;
            this.redraw();
        };
        if (!window.ResizeObserver) {
            window.addEventListener("resize", () => update(null));
            return;
        }
        const observer = new ResizeObserver((entries) => update(entries[0]));
        try {
            observer.observe(this.m_canvas, { box: "device-pixel-content-box" });
        } catch {
            observer.observe(this.m_canvas);  // the browser measures only in CSS pixels
        }
    }

    // At every key wait and whenever the canvas changes size, also while the game waits.
    redraw() {
        if (this.m_canvas.hidden || !this.m_draw) return;
        // Measured now: the browser's last report may be from before the canvas was shown.
        const { width, height } = device_size(this.m_canvas, this.m_entry);
        if (this.m_canvas.width !== width || this.m_canvas.height !== height) {
            this.m_canvas.width = width;
            this.m_canvas.height = height;
        }
        const { image, place } = this.m_draw(width, height, this.m_square_pixels);
        this.m_canvas.getContext("2d").putImageData(image, 0, 0);
        this.m_place = place;
    }
}
