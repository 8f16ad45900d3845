// The picture on the page at every size of the shared table of layouts (the one the window and
// the snapshots are held to), in chromium at device-pixel ratios that give those sizes: the
// canvas covers the window in its device pixels, its pixels are exactly the headless snapshot
// of that size, and the screen shows them unchanged. Skips without a chromium.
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

// The canvas in device pixels, and the SHA-256 of its pixels as RGB.
function canvas_in_page() {
    const canvas = document.getElementById("screen");
    const box = canvas.getBoundingClientRect();
    const scale = window.devicePixelRatio;
    const rgba = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    const rgb = new Uint8Array((rgba.length / 4) * 3);
    for (let from = 0, to = 0; from < rgba.length; from += 4, to += 3) rgb.set(rgba.subarray(from, from + 3), to);
    return crypto.subtle.digest("SHA-256", rgb).then((digest) => ({
        box: [box.left, box.top, box.width * scale, box.height * scale].map((v) => Math.round(v * 100) / 100),
        backing: [canvas.width, canvas.height],
        digest: [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, "0")).join(""),
    }));
}

describe("the picture on the page at every size of the shared table", { skip: k_missing ?? false }, () => {
    const site = use_browser();

    for (const record of layout_records()) {
        const { width, height, square } = record;
        const scale = ratio_for(width, height);
        const what = `${width}x${height}${square ? " square" : ""} (${width / scale} x ${height / scale} at ${scale})`;
        test(what, async () => {
            const options = ["--snapshot-size", `${width}x${height}`, ...(square ? ["--square-pixels"] : [])];
            const [title] = headless_pictures("", ...options).pictures;
            const { context, page } = await open_page(site, `clock=${k_clock}${square ? "&square" : ""}`,
                                                      { viewport: { width: width / scale, height: height / scale }, deviceScaleFactor: scale });
            await title_shown(page);
            const shown = await page.evaluate(canvas_in_page);
            assert.deepEqual(shown.box, [0, 0, width, height], "the canvas covers the window");
            assert.deepEqual(shown.backing, [width, height], "the canvas has a pixel for each device pixel");
            assert.equal(shown.digest, sha256(title), "the canvas shows the headless snapshot of that size");
            if (width * height <= 1920 * 1080) {
                const screen = read_png(await page.screenshot({ scale: "device" }));
                assert.equal(sha256(Buffer.from(rgb_of(screen))),
                             sha256(title), "the screen shows the canvas' pixels unchanged");
            }
            await context.close();
        });
    }

    test("the picture follows the window as it changes size", async () => {
        const { context, page } = await open_page(site, `clock=${k_clock}`);
        for (const [width, height] of [[800, 600], [1000, 500], [500, 700]]) {
            const [title] = headless_pictures("", "--snapshot-size", `${width}x${height}`).pictures;
            await page.setViewportSize({ width, height });
            await page.waitForFunction(([w, h]) => {
                const canvas = document.getElementById("screen");
                return canvas.width === w && canvas.height === h;
            }, [width, height]);
            assert.equal((await page.evaluate(canvas_in_page)).digest, sha256(title), `${width} x ${height}`);
        }
        await context.close();
    });
});
