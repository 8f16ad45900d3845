// Reads PNGs without interlace (the headless snapshots, the icons, the pictures the page saves)
// into plain RGB or RGBA bytes, so they can be held against each other: 8-bit RGB and RGBA as
// they are, and palette pictures of 1 to 8 bits a pixel through their palette. Used by the tests.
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

// Rows of `stride` bytes, each after its filter byte; `pixel_bytes` is the filters' distance.
function unfilter(filtered, stride, height, pixel_bytes) {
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

// Each pixel's palette entry as RGB, or RGBA when the palette has alphas (tRNS).
function through_palette(indices, stride, width, height, depth, palette, alphas) {
    const channels = alphas ? 4 : 3;
    const pixels = new Uint8Array(width * height * channels);
    for (let y = 0; y < height; ++y) {
        for (let x = 0; x < width; ++x) {
            const bit = x * depth;
            const byte = indices[y * stride + (bit >> 3)];
            const index = (byte >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
            const at = (y * width + x) * channels;
            pixels.set(palette.subarray(index * 3, index * 3 + 3), at);
            if (alphas) pixels[at + 3] = index < alphas.length ? alphas[index] : 255;
        }
    }
    return pixels;
}

// {width, height, channels, pixels}; throws on any other kind of PNG.
export function read_png(path_or_bytes) {
    const file = typeof path_or_bytes === "string" ? readFileSync(path_or_bytes) : path_or_bytes;
    let header = null;
    let palette = null;
    let alphas = null;
    const data = [];
    for (let at = 8; at < file.length;) {
        const length = file.readUInt32BE(at);
        const type = file.toString("latin1", at + 4, at + 8);
        const body = file.subarray(at + 8, at + 8 + length);
        if (type === "IHDR") {
            header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8],
                       colour_type: body[9], interlace: body[12] };
        } else if (type === "PLTE") {
            palette = body;
        } else if (type === "tRNS") {
            alphas = body;
        } else if (type === "IDAT") {
            data.push(body);
        }
        at += 12 + length;
    }
    const { width, height, depth, colour_type, interlace } = header ?? {};
    const filtered = () => inflateSync(Buffer.concat(data));
    if (interlace === 0 && depth === 8 && (colour_type === 2 || colour_type === 6)) {
        const channels = colour_type === 2 ? 3 : 4;
        return { width, height, channels, pixels: unfilter(filtered(), width * channels, height, channels) };
    }
    if (interlace === 0 && colour_type === 3 && [1, 2, 4, 8].includes(depth) && palette) {
        const stride = Math.ceil((width * depth) / 8);
        const indices = unfilter(filtered(), stride, height, 1);
        return { width, height, channels: alphas ? 4 : 3,
                 pixels: through_palette(indices, stride, width, height, depth, palette, alphas) };
    }
    throw new Error("not an 8-bit RGB or RGBA or a palette PNG without interlace");
}
