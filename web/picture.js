// Shows the game's 640 x 350 picture on the page's canvas, which covers the stage in its own
// device pixels: letterboxed, enlarged by whole factors with hard pixel edges, then smoothly down
// to the 4:3 (or 640:350) size that fits, as the window does. Used by page.js.
export const k_width = 640;
export const k_height = 350;

function ceil_div(a, b) {
    return Math.floor((a + b - 1) / b);
}

// The picture's rectangle in a view of that many device pixels, centred, and the whole factors
// of the sharp enlargement before the smooth one: the least that reach the picture's size.
export function picture_layout(view_width, view_height, square_pixels) {
    const [base_width, base_height] = square_pixels ? [k_width, k_height] : [640, 480];
    let width = view_width;
    let height = Math.floor((view_width * base_height) / base_width);
    if (height > view_height) {
        height = view_height;
        width = Math.floor((view_height * base_width) / base_height);
    }
    width = Math.max(width, 1);
    height = Math.max(height, 1);
    return {
        x: ((view_width - width) / 2) | 0,  // toward zero, as C++ divides
        y: ((view_height - height) / 2) | 0,
        width,
        height,
        factor_x: Math.max(1, ceil_div(width, k_width)),
        factor_y: Math.max(1, ceil_div(height, k_height)),
    };
}

// The browser's own count of device pixels where it has one; it is off under some zoom
// emulations, where it gives CSS pixels, so it must agree with the CSS size times the ratio.
function device_size(element, entry) {
    const scale = window.devicePixelRatio || 1;
    const rect = element.getBoundingClientRect();
    const width = Math.round(rect.width * scale);
    const height = Math.round(rect.height * scale);
    const box = entry?.devicePixelContentBoxSize?.[0];
    if (box && Math.abs(box.inlineSize - width) <= 1 && Math.abs(box.blockSize - height) <= 1)
        return { width: box.inlineSize, height: box.blockSize };
    return { width, height };
}

function new_canvas(width, height) {
    const canvas = document.createElement("canvas");  // OffscreenCanvas is not everywhere
    canvas.width = width;
    canvas.height = height;
    return canvas;
}

export class Picture {
    constructor(canvas, square_pixels) {
        this.m_canvas = canvas;
        this.m_square_pixels = square_pixels;
        this.m_source = new_canvas(k_width, k_height);
        this.m_enlarged = new_canvas(k_width, k_height);
        this.m_image = new ImageData(k_width, k_height);
        this.m_image.data.fill(255);  // opaque; show() writes only red, green and blue
        this.m_view = null;  // the canvas' size on the page in device pixels
        this.m_layout = null;  // where the picture is in it
        this.watch_size();
    }

    show_canvas() {
        this.m_canvas.hidden = false;
        this.redraw();
    }

    hide_canvas() {
        this.m_canvas.hidden = true;
    }

    // rgb: 640 x 350 red, green, blue triples, row by row.
    show(rgb) {
        const rgba = this.m_image.data;
        for (let from = 0, to = 0; from < rgb.length; from += 3, to += 4) {
            rgba[to] = rgb[from];
            rgba[to + 1] = rgb[from + 1];
            rgba[to + 2] = rgb[from + 2];
        }
        this.m_source.getContext("2d").putImageData(this.m_image, 0, 0);
        this.redraw();
    }

    // The picture as it is now, 640 x 350, for saving.
    snapshot() {
        return this.m_source;
    }

    // Where a point of the page falls on the picture, in text rows from its top (0 to 25), or
    // null off the picture.
    row_at(client_x, client_y) {
        const box = this.m_canvas.getBoundingClientRect();
        const layout = this.m_layout;
        if (!layout || box.width === 0 || box.height === 0) return null;
        const x = ((client_x - box.left) / box.width) * this.m_canvas.width - layout.x;
        const y = ((client_y - box.top) / box.height) * this.m_canvas.height - layout.y;
        if (x < 0 || y < 0 || x >= layout.width || y >= layout.height) return null;
        return (y / layout.height) * 25;
    }

    // The canvas' size in device pixels as the browser lays it out, on every resize and zoom.
    watch_size() {
        const update = (entry) => {
            this.m_view = device_size(this.m_canvas, entry);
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

    redraw() {
        if (this.m_canvas.hidden) return;
        if (!this.m_view) this.m_view = device_size(this.m_canvas, null);
        const { width, height } = this.m_view;
        if (this.m_canvas.width !== width || this.m_canvas.height !== height) {
            this.m_canvas.width = width;
            this.m_canvas.height = height;
        }
        const layout = picture_layout(width, height, this.m_square_pixels);
        this.m_layout = layout;
        this.m_enlarged.width = k_width * layout.factor_x;
        this.m_enlarged.height = k_height * layout.factor_y;
        const enlarged = this.m_enlarged.getContext("2d");
        enlarged.imageSmoothingEnabled = false;
        enlarged.drawImage(this.m_source, 0, 0, this.m_enlarged.width, this.m_enlarged.height);
        const shown = this.m_canvas.getContext("2d");
        shown.fillStyle = "#000";
        shown.fillRect(0, 0, width, height);
        shown.imageSmoothingEnabled =
            layout.width !== this.m_enlarged.width || layout.height !== this.m_enlarged.height;
        shown.imageSmoothingQuality = "high";
        shown.drawImage(this.m_enlarged, layout.x, layout.y, layout.width, layout.height);
    }
}
