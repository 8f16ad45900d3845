// Reads 8-bit RGB or RGBA PNGs without interlace (the headless snapshots, the icons, the pictures
// the page saves) into plain bytes, so they can be held against each other. Used by the tests.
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

// {width, height, channels, pixels}; throws on anything but 8-bit RGB or RGBA.
export function read_png(path_or_bytes) {
    const file = typeof path_or_bytes === "string" ? readFileSync(path_or_bytes) : path_or_bytes;
    let width = 0;
    let height = 0;
    let channels = 0;
    const data = [];
    for (let at = 8; at < file.length;) {
        const length = file.readUInt32BE(at);
        const type = file.toString("latin1", at + 4, at + 8);
        const body = file.subarray(at + 8, at + 8 + length);
        if (type === "IHDR") {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            channels = { 2: 3, 6: 4 }[body[9]];
            if (body[8] !== 8 || !channels || body[12] !== 0)
                throw new Error("not an 8-bit RGB or RGBA PNG without interlace");
        } else if (type === "IDAT") {
            data.push(body);
        }
        at += 12 + length;
    }
    return { width, height, channels, pixels: unfilter(inflateSync(Buffer.concat(data)), width, height, channels) };
}
