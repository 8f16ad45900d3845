// The page's text for screen readers, and for the eye on an upright phone, is the text mode's:
// at every key wait the live region holds the lines that `runes --text` writes for the same
// keys, paragraphs joined and in reading order. Needs `make build` and `make web`; skips
// without a chromium on PATH.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { describe, test } from "node:test";

import { k_binary, k_clock, k_missing, key_name, open_page, use_browser } from "./harness.mjs";

// Title, chart, menu, the one-rune reading's intro page, the menu again (after its rune), the
// three-rune reading's intro page and its first rune page, which names its position.
const k_keys = "  2  3 ";

// The pages that `runes --text` writes for the keys, each as its lines.
function text_mode_pages(keys) {
    const input = [...keys].map((key) => `${key}\n`).join("");
    const run = spawnSync(k_binary, ["--text", "--clock", k_clock], { input });
    return run.stdout.toString().replace(/\n$/, "").split("\n\n").map((page) => page.split("\n"));
}

describe("the page's text", { skip: k_missing ?? false }, () => {
    const site = use_browser();

    for (const [what, device] of [
        ["on a desktop", {}],
        ["on an upright phone", { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true }],
    ]) {
        test(`${what}: at every key wait the lines of runes --text for the same keys`, async () => {
            const pages = text_mode_pages(k_keys);
            assert.equal(pages.length, k_keys.length + 1, "a page for each key and the one after them");
            assert.ok(pages[3].some((line) => line.includes("for your own life as it is today:")),
                      "a paragraph of the intro page on one line");
            assert.equal(pages.at(-1)[0], "Position 1 of 3: You Now");
            const { context, page, errors } = await open_page(site, `clock=${k_clock}`, device);
            for (const [index, expected] of pages.entries()) {
                await page.waitForFunction((lines) => {
                    const shown = [...document.querySelectorAll("#screen-text p")].map((p) => p.textContent);
                    return JSON.stringify(shown) === JSON.stringify(lines);
                }, expected, { timeout: 5000 }).catch(async () => {
                    const shown = await page.$$eval("#screen-text p", (lines) => lines.map((p) => p.textContent));
                    assert.deepEqual(shown, expected, `key wait ${index + 1}`);
                });
                if (index < k_keys.length) await page.keyboard.press(key_name(k_keys[index]));
            }
            assert.deepEqual(errors, []);
            await context.close();
        });
    }
});
