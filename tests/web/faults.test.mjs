// What the page says when it cannot play: opened from a file, without a game file or a script,
// with one that is damaged or of another build, without JavaScript, WebAssembly or OffscreenCanvas. Every fault ends in words a player
// understands, never in "loading" for ever or a developer's message. Skips without a chromium.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";

import {
    copy_of_site, expect_picture, headless_pictures, k_clock, k_missing, k_site, open_page, title_shown, use_browser,
} from "./harness.mjs";

// What the page shows once it has settled: the line, whether the retry button and the canvas
// are there, and whether "loading" is still among the visible words.
async function settled(page) {
    await page.waitForFunction(() => !document.getElementById("line").textContent.includes("loading"),
                               null, { timeout: 10000 });
    return page.evaluate(() => ({
        line: document.getElementById("line").textContent,
        retry: !document.getElementById("retry").hidden,
        canvas: !document.getElementById("screen").hidden,
    }));
}

describe("the page's faults", { skip: k_missing ?? false }, () => {
    const site = use_browser();

    test("opened from a file, it says to serve it over http, and how", async () => {
        const context = await site.browser.newContext();
        const page = await context.newPage();
        await page.goto(`file://${join(k_site, "index.html")}`);
        const shown = await settled(page);
        assert.match(shown.line, /cannot start from a file.*over http.*python3 -m http\.server.*http:\/\/localhost:8000\//);
        assert.deepEqual([shown.retry, shown.canvas], [false, false]);
        await context.close();
    });

    test("without OffscreenCanvas it plays all the same", async () => {
        const { pictures } = headless_pictures("  ");
        const context = await site.browser.newContext({ viewport: { width: 640, height: 350 } });
        await context.addInitScript(() => { delete window.OffscreenCanvas; });
        const page = await context.newPage();
        await page.goto(site.url(`clock=${k_clock}&square`));
        assert.equal(await page.evaluate(() => typeof OffscreenCanvas), "undefined");
        for (const [index, picture] of pictures.entries()) {
            await expect_picture(page, picture, `wait ${index + 1}`);
            await page.keyboard.press("Space");
        }
        await context.close();
    });

    test("without WebAssembly it says that the browser lacks it", async () => {
        const context = await site.browser.newContext();
        await context.addInitScript(() => { delete window.WebAssembly; });
        const page = await context.newPage();
        await page.goto(site.url());
        assert.match((await settled(page)).line, /needs WebAssembly/);
        await context.close();
    });

    test("with JavaScript off only the noscript text stands", async () => {
        const { context, page } = await open_page(site, "", { javaScriptEnabled: false });
        assert.equal(await page.isVisible("#line"), false);
        assert.equal(await page.isVisible("noscript p"), true);
        assert.match(await page.textContent("body"), /needs JavaScript and WebAssembly/);
        await context.close();
    });
});

for (const [missing, expected] of [
    ["runes.wasm", /^Rune Orvex could not load the game\. Check the connection, then reload the page to try again\.$/],
    ["keys.js", /^Rune Orvex could not load its scripts\. Check the connection, then reload the page to try again\.$/],
]) {
    describe(`the page without ${missing}`, { skip: k_missing ?? false }, () => {
        const site = use_browser({ site: copy_of_site(missing) });

        test("says in words that the game could not load and how to retry, and the button reloads", async () => {
            const context = await site.browser.newContext();
            const page = await context.newPage();
            const console_lines = [];
            page.on("console", (message) => console_lines.push(message.text()));
            await page.goto(site.url());
            const shown = await settled(page);
            assert.match(shown.line, expected);
            assert.doesNotMatch(shown.line, /ASSERTIONS|Aborted|runes:/);
            // The details go to the console, in the page's own words too.
            assert.ok(console_lines.every((line) => !line.startsWith("runes:")), console_lines.join("\n"));
            assert.deepEqual([shown.retry, shown.canvas], [true, false]);
            await Promise.all([page.waitForEvent("load"), page.click("#retry")]);
            assert.match((await settled(page)).line, expected);
            await context.close();
        });
    });
}

// A file of the game that came but will not run. The browser may keep it as the server said it
// could, for an hour, so a plain reload would run it again.
const k_empty_module = Buffer.from([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00]);
for (const [file, what, bytes] of [
    ["runes.wasm", "of wrong bytes", Buffer.from("not a WebAssembly module\n")],
    ["runes.wasm", "of another build (no exports the loader knows)", k_empty_module],
    ["runes.js", "that is not JavaScript", Buffer.from("export default function (\n")],
]) {
    describe(`the page with a ${file} ${what}`, { skip: k_missing ?? false }, () => {
        const dir = copy_of_site();
        const site = use_browser({ site: dir, headers: { "Cache-Control": "max-age=3600" } });

        test("says that its files are damaged or of two builds, and its button fetches them again", async () => {
            const good = readFileSync(join(dir, file));
            writeFileSync(join(dir, file), bytes);
            const context = await site.browser.newContext();
            const page = await context.newPage();
            await page.goto(site.url(`clock=${k_clock}`));
            const shown = await settled(page);
            assert.equal(shown.line, "Rune Orvex could not start: its files are damaged or come from two different " +
                                     "builds of the game. Reload the page to fetch them again.");
            assert.deepEqual([shown.retry, shown.canvas], [true, false]);
            writeFileSync(join(dir, file), good);
            await Promise.all([page.waitForEvent("load"), page.click("#retry")]);
            await title_shown(page);
            await context.close();
        });
    });
}
