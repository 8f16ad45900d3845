// Where the page puts the picture, in chromium at several window sizes and device-pixel ratios:
// the canvas covers the window in its device pixels, the pixels on the screen are exactly the
// canvas' own, and the picture in it is the rectangle the layout rule gives. Skips without a
// chromium.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { k_clock, k_missing, open_page, use_browser } from "./harness.mjs";
import { read_png } from "./png.mjs";

// CSS viewport, device-pixel ratio, square pixels -> the picture's rectangle in device pixels.
const k_layouts = [
    [[640, 350], 1, true, { x: 0, y: 0, width: 640, height: 350 }],
    [[640, 480], 1, false, { x: 0, y: 0, width: 640, height: 480 }],
    [[1280, 800], 1.25, false, { x: 133, y: 0, width: 1333, height: 1000 }],
    [[1366, 768], 1, false, { x: 171, y: 0, width: 1024, height: 768 }],
    [[1536, 864], 1.25, false, { x: 240, y: 0, width: 1440, height: 1080 }],
    [[800, 600], 1.5, false, { x: 0, y: 0, width: 1200, height: 900 }],
    [[1440, 900], 2, false, { x: 240, y: 0, width: 2400, height: 1800 }],
    [[1000, 500], 1, false, { x: 167, y: 0, width: 666, height: 500 }],
    [[1920, 1080], 1, true, { x: 0, y: 15, width: 1920, height: 1050 }],
    [[1001, 767], 1.75, true, { x: 0, y: 192, width: 1752, height: 958 }],  // 1751.75 x 1342.25
];

// The canvas in device pixels as laid out, where the picture (anything not black) lies in it,
// and how many of the screen's pixels differ from the canvas' own.
async function shown_picture(page) {
    const placed = await page.evaluate(() => {
        const canvas = document.getElementById("screen");
        const box = canvas.getBoundingClientRect();
        const scale = window.devicePixelRatio;
        const bytes = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
        let text = "";
        for (let at = 0; at < bytes.length; at += 0x8000)
            text += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
        return {
            canvas: { x: box.left * scale, y: box.top * scale, width: box.width * scale, height: box.height * scale },
            backing: { width: canvas.width, height: canvas.height },
            pixels: btoa(text),
        };
    });
    const canvas = Buffer.from(placed.pixels, "base64");
    const { width, height } = placed.backing;
    let [left, top, right, bottom] = [width, height, -1, -1];
    for (let y = 0; y < height; ++y) {
        for (let x = 0; x < width; ++x) {
            const at = (y * width + x) * 4;
            if (canvas[at] + canvas[at + 1] + canvas[at + 2] === 0) continue;
            [left, top, right, bottom] = [Math.min(left, x), Math.min(top, y), Math.max(right, x), Math.max(bottom, y)];
        }
    }
    const shot = read_png(await page.screenshot({ scale: "device" }));
    let differing = shot.width === width && shot.height === height ? 0 : -1;
    for (let at = 0; differing >= 0 && at < width * height; ++at)
        if ([0, 1, 2].some((c) => shot.pixels[at * shot.channels + c] !== canvas[at * 4 + c])) ++differing;
    return {
        canvas: placed.canvas,
        backing: placed.backing,
        picture: { x: left, y: top, width: right - left + 1, height: bottom - top + 1 },
        differing,
    };
}

describe("the picture's place on the page", { skip: k_missing ?? false }, () => {
    const site = use_browser();

    test("the layout rule's rectangle for the window in device pixels, on whole pixels, shown unchanged", async () => {
        for (const [[width, height], scale, square, expected] of k_layouts) {
            const what = `${width} x ${height} at ${scale}${square ? ", square pixels" : ""}`;
            const { context, page } = await open_page(site, `clock=${k_clock}${square ? "&square" : ""}`,
                                                      { viewport: { width, height }, deviceScaleFactor: scale });
            await page.waitForFunction(() => performance.getEntriesByName("runes title shown").length > 0);
            const shown = await shown_picture(page);
            const device = { width: Math.round(width * scale), height: Math.round(height * scale) };
            assert.deepEqual(shown.backing, device, `${what}: the canvas' own pixels`);
            assert.ok(Math.abs(shown.canvas.width - width * scale) < 0.02 && shown.canvas.x === 0 && shown.canvas.y === 0,
                      `${what}: the canvas covers ${JSON.stringify(shown.canvas)}`);
            assert.equal(shown.differing, 0, `${what}: pixels on the screen differ from the canvas' (-1: other size)`);
            assert.deepEqual(shown.picture, expected, `${what}: the picture's rectangle`);
            await context.close();
        }
    });

    test("the picture follows the window as it changes size", async () => {
        const { context, page } = await open_page(site, `clock=${k_clock}`);
        await page.setViewportSize({ width: 800, height: 600 });
        await page.waitForFunction(() => document.getElementById("screen").width === 800);
        assert.deepEqual((await shown_picture(page)).picture, { x: 0, y: 0, width: 800, height: 600 });
        await page.setViewportSize({ width: 1000, height: 500 });
        await page.waitForFunction(() => document.getElementById("screen").height === 500);
        assert.deepEqual((await shown_picture(page)).picture, { x: 167, y: 0, width: 666, height: 500 });
        await context.close();
    });
});
