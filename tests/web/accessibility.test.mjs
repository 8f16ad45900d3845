// The page checked by axe-core, on a desktop and on a phone held upright and sideways, while
// playing and once the game has ended: no rule of axe's default set may find anything. Skips
// without a chromium.
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { describe, test } from "node:test";

import { k_clock, k_missing, open_page, title_shown, use_browser } from "./harness.mjs";

const k_axe = createRequire(import.meta.url).resolve("axe-core/axe.min.js");

const k_devices = [
    ["a desktop", { viewport: { width: 1280, height: 800 } }],
    ["a phone upright", { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true }],
    ["a phone sideways", { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true }],
];

// Each violation as one line: the rule, its impact and the elements it found.
async function violations(page) {
    await page.addScriptTag({ path: k_axe });
    const results = await page.evaluate(() => window.axe.run(document));
    return results.violations.map((violation) =>
        `${violation.id} (${violation.impact}): ${violation.nodes.map((node) => node.target.join(" ")).join(", ")}`);
}

describe("the page's accessibility, by axe-core", { skip: k_missing ?? false }, () => {
    const site = use_browser();

    for (const [what, device] of k_devices) {
        test(`on ${what}, while playing and after the end`, async () => {
            const { context, page } = await open_page(site, `clock=${k_clock}`, device);
            await title_shown(page);
            await page.keyboard.press("Space");
            await page.keyboard.press("Space");
            await page.waitForFunction(() => document.getElementById("screen-text").textContent.includes("MAKE YOUR"));
            assert.deepEqual(await violations(page), [], "at the menu");
            for (const key of ["7", "Space"]) await page.keyboard.press(key);
            await page.waitForSelector("#retry:not([hidden])");
            assert.deepEqual(await violations(page), [], "after the end");
            await context.close();
        });
    }
});
