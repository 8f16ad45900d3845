// The picture on the page at every size of the shared table of layouts (the one the window and
// the snapshots are held to), in chromium at device-pixel ratios that give those sizes: the
// canvas covers the window in its device pixels (but for the one line under it that a window with
// no room beside or under the picture gives to the text about the game), its pixels are exactly
// the headless snapshot of its size, and the screen shows them unchanged, the text never over the
// picture. Skips without a chromium.
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";

import {
    headless_pictures, k_clock, k_missing, k_root, open_page, rgb_of, title_shown, use_browser,
} from "./harness.mjs";
import { read_png } from "./png.mjs";

// "1600x900 tall 200,0 1200x900 2x3" -> output, shape and the picture's place.
function layout_records() {
    return readFileSync(join(k_root, "tests/display/picture_layouts.txt"), "utf8").split("\n")
        .filter((line) => line.trim() !== "" && !line.startsWith("#"))
        .map((line) => {
            const [output, shape, corner, size] = line.split(/\s+/);
            const [width, height] = output.split("x").map(Number);
            const [x, y] = corner.split(",").map(Number);
            const [picture_width, picture_height] = size.split("x").map(Number);
            return { width, height, square: shape === "square", place: { x, y, width: picture_width, height: picture_height } };
        });
}

// A ratio that makes the output from a whole CSS size, the fractional ones first, since they are
// where pictures used to fall between device pixels.
function ratio_for(width, height) {
    return [1.25, 1.75, 1.5, 2.5, 2, 3, 1].find((r) => Number.isInteger(width / r) && Number.isInteger(height / r));
}

function sha256(bytes) {
    return createHash("sha256").update(bytes).digest("hex");
}

// The canvas and the text about the game in device pixels (the text as [left, top, right,
// bottom], null where there is none), and the SHA-256 of the canvas' pixels as RGB.
function canvas_in_page() {
    const canvas = document.getElementById("screen");
    const box = canvas.getBoundingClientRect();
    const about = document.getElementById("about").getBoundingClientRect();
    const scale = window.devicePixelRatio;
    const device = (values) => values.map((v) => Math.round(v * scale * 100) / 100);
    const rgba = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    const rgb = new Uint8Array((rgba.length / 4) * 3);
    for (let from = 0, to = 0; from < rgba.length; from += 4, to += 3) rgb.set(rgba.subarray(from, from + 3), to);
    return crypto.subtle.digest("SHA-256", rgb).then((digest) => ({
        box: device([box.left, box.top, box.width, box.height]),
        about: about.width > 0 ? device([about.left, about.top, about.right, about.bottom]) : null,
        backing: [canvas.width, canvas.height],
        digest: [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, "0")).join(""),
    }));
}

// Whether two boxes [left, top, right, bottom] overlap.
function overlap(a, b) {
    return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
}

// The pixels of the screen's RGB, `width` wide, that differ from the picture's (as wide, and as
// high as the canvas), leaving out those in the box `skip`.
function differing_pixels(screen, picture, width, height, skip) {
    let count = 0;
    for (let y = 0; y < height; ++y) {
        for (let x = 0; x < width; ++x) {
            if (skip && x >= skip[0] && x < skip[2] && y >= skip[1] && y < skip[3]) continue;
            const at = (y * width + x) * 3;
            if (screen[at] !== picture[at] || screen[at + 1] !== picture[at + 1] || screen[at + 2] !== picture[at + 2]) ++count;
        }
    }
    return count;
}

describe("the picture on the page at every size of the shared table", { skip: k_missing ?? false }, () => {
    const site = use_browser();

    for (const record of layout_records()) {
        const { width, height, square } = record;
        const scale = ratio_for(width, height);
        const what = `${width}x${height}${square ? " square" : ""} (${width / scale} x ${height / scale} at ${scale})`;
        test(what, async () => {
            const { context, page } = await open_page(site, `clock=${k_clock}${square ? "&square" : ""}`,
                                                      { viewport: { width: width / scale, height: height / scale }, deviceScaleFactor: scale });
            await title_shown(page);
            const shown = await page.evaluate(canvas_in_page);
            const canvas_height = shown.box[3];
            assert.deepEqual(shown.box.slice(0, 3), [0, 0, width], "the canvas starts at the window's corner, as wide as it");
            if (canvas_height < height) {
                assert.ok(shown.about && shown.about[1] >= canvas_height && shown.about[3] <= height &&
                          height - canvas_height <= shown.about[3] - shown.about[1],
                          `the canvas gives up no more than the line of text under it (${JSON.stringify(shown)})`);
            } else {
                assert.equal(canvas_height, height, "the canvas covers the window");
                if (shown.about) {
                    const { x, y, width: w, height: h } = record.place;
                    assert.ok(!overlap(shown.about, [x, y, x + w, y + h]), `the text is beside or under the picture (${shown.about})`);
                }
            }
            assert.deepEqual(shown.backing, [width, canvas_height], "the canvas has a pixel for each device pixel");
            const options = ["--snapshot-size", `${width}x${canvas_height}`, ...(square ? ["--square-pixels"] : [])];
            const [title] = headless_pictures("", ...options).pictures;
            assert.equal(shown.digest, sha256(title), "the canvas shows the headless snapshot of its size");
            if (width * height <= 1920 * 1080) {
                const screen = rgb_of(read_png(await page.screenshot({ scale: "device" })));
                assert.equal(differing_pixels(screen, title, width, canvas_height, shown.about), 0,
                             "the screen shows the canvas' pixels unchanged, but for the text beside or under the picture");
            }
            await context.close();
        });
    }

    test("the picture follows the window as it changes size", async () => {
        const { context, page } = await open_page(site, `clock=${k_clock}`);
        for (const [width, height] of [[800, 600], [1000, 500], [500, 700]]) {
            await page.setViewportSize({ width, height });
            // The canvas as wide as the window and as high as the stage, which may give a line to the text.
            await page.waitForFunction((w) => {
                const canvas = document.getElementById("screen");
                return canvas.width === w && canvas.height === Math.round(canvas.getBoundingClientRect().height);
            }, width);
            const [canvas_width, canvas_height] = (await page.evaluate(canvas_in_page)).backing;
            const [title] = headless_pictures("", "--snapshot-size", `${canvas_width}x${canvas_height}`).pictures;
            assert.equal((await page.evaluate(canvas_in_page)).digest, sha256(title), `${width} x ${height}`);
        }
        await context.close();
    });
});
