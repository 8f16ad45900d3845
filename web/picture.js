// Shows the game's 640 x 350 picture on the page's canvas: enlarged by whole factors with hard
// pixel edges, then smoothly to the 4:3 size that fits the window. Used by page.js.
export const k_width = 640;
export const k_height = 350;

// The canvas size in device pixels for a view of that many device pixels, and the whole factors
// of the sharp enlargement before the smooth one. Square pixels keep the 640:350 shape.
export function picture_layout(view_width, view_height, square_pixels) {
    const [aspect_x, aspect_y] = square_pixels ? [k_width, k_height] : [4, 3];
    const width = Math.max(1, Math.min(view_width, Math.floor((view_height * aspect_x) / aspect_y)));
    const height = Math.max(1, Math.min(view_height, Math.round((width * aspect_y) / aspect_x)));
    return {
        width,
        height,
        factor_x: Math.max(1, Math.floor(width / k_width)),
        factor_y: Math.max(1, Math.floor(height / k_height)),
    };
}

export class Picture {
    constructor(canvas, square_pixels) {
        this.m_canvas = canvas;
        this.m_square_pixels = square_pixels;
        this.m_source = new OffscreenCanvas(k_width, k_height);
        this.m_enlarged = new OffscreenCanvas(k_width, k_height);
        this.m_image = new ImageData(k_width, k_height);
        this.m_image.data.fill(255);  // opaque; show() writes only red, green and blue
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

    // Also called when the window changes size or zoom.
    redraw() {
        const scale = window.devicePixelRatio || 1;
        const view = document.documentElement;
        const layout = picture_layout(Math.floor(view.clientWidth * scale),
                                      Math.floor(view.clientHeight * scale), this.m_square_pixels);
        this.resize(layout, scale);
        const enlarged = this.m_enlarged.getContext("2d");
        enlarged.imageSmoothingEnabled = false;
        enlarged.drawImage(this.m_source, 0, 0, this.m_enlarged.width, this.m_enlarged.height);
        const shown = this.m_canvas.getContext("2d");
        shown.imageSmoothingEnabled =
            layout.width !== this.m_enlarged.width || layout.height !== this.m_enlarged.height;
        shown.drawImage(this.m_enlarged, 0, 0, layout.width, layout.height);
    }

    resize(layout, scale) {
        if (this.m_canvas.width !== layout.width || this.m_canvas.height !== layout.height) {
            this.m_canvas.width = layout.width;
            this.m_canvas.height = layout.height;
        }
        this.m_canvas.style.width = `${layout.width / scale}px`;
        this.m_canvas.style.height = `${layout.height / scale}px`;
        this.m_enlarged.width = k_width * layout.factor_x;
        this.m_enlarged.height = k_height * layout.factor_y;
    }
}
