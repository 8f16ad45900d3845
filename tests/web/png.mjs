// Reads the headless run's snapshots (8-bit RGB PNG, not interlaced) into plain RGB bytes, so
// the page's canvas can be held against them. Used by page.test.mjs.
import { readFileSync } from "node:fs";
import { inflateSync } from "node:zlib";

function paeth(left, up, up_left) {
    const estimate = left + up - up_left;
    const to_left = Math.abs(estimate - left);
    const to_up = Math.abs(estimate - up);
    const to_up_left = Math.abs(estimate - up_left);
    if (to_left <= to_up && to_left <= to_up_left) return left;
    return to_up <= to_up_left ? up : up_left;
}

function unfilter(filtered, width, height, pixel_bytes) {
    const stride = width * pixel_bytes;
    const out = new Uint8Array(stride * height);
    for (let y = 0; y < height; ++y) {
        const kind = filtered[y * (stride + 1)];
        const row = filtered.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        for (let x = 0; x < stride; ++x) {
            const left = x >= pixel_bytes ? out[y * stride + x - pixel_bytes] : 0;
            const up = y > 0 ? out[(y - 1) * stride + x] : 0;
            const up_left = x >= pixel_bytes && y > 0 ? out[(y - 1) * stride + x - pixel_bytes] : 0;
            const predictor = [0, left, up, (left + up) >> 1, paeth(left, up, up_left)][kind];
            out[y * stride + x] = (row[x] + predictor) & 0xff;
        }
    }
    return out;
}

// {width, height, rgb}; throws on anything but the 8-bit RGB the headless platform writes.
export function read_rgb_png(path) {
    const file = readFileSync(path);
    let width = 0;
    let height = 0;
    const data = [];
    for (let at = 8; at < file.length;) {
        const length = file.readUInt32BE(at);
        const type = file.toString("latin1", at + 4, at + 8);
        const body = file.subarray(at + 8, at + 8 + length);
        if (type === "IHDR") {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            if (body[8] !== 8 || body[9] !== 2 || body[12] !== 0)
                throw new Error(`${path}: not an 8-bit RGB PNG without interlace`);
        } else if (type === "IDAT") {
            data.push(body);
        }
        at += 12 + length;
    }
    return { width, height, rgb: unfilter(inflateSync(Buffer.concat(data)), width, height, 3) };
}
