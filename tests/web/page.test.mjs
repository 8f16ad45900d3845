// The built page in headless chromium, held pixel for pixel against the headless snapshots of
// the same key presses, and its text for screen readers. Needs `make build` and `make web`;
// skips without a chromium on PATH.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { describe, test } from "node:test";

import {
    expect_picture, headless_pictures, k_clock, k_missing, open_page, play_whole_game, rgb_of,
    screen_text, title_shown, use_browser,
} from "./harness.mjs";
import { read_png } from "./png.mjs";

describe("the page in a browser", { skip: k_missing ?? false }, () => {
    const site = use_browser();

    test("start-up, menu, one reading and exit page show the headless pictures exactly", async () => {
        const { context, page, errors } = await open_page(site, `clock=${k_clock}&square`);
        await play_whole_game(page);
        assert.match(await page.textContent("#line"), /has ended\. To play again, reload this page\./);
        assert.equal(await page.isHidden("#screen"), true);
        assert.deepEqual(errors, []);
        await context.close();
    });

    test("keys typed ahead are taken in order", async () => {
        const { pictures } = headless_pictures("  1");
        const { context, page } = await open_page(site, `clock=${k_clock}&square`);
        await expect_picture(page, pictures[0], "the title page");
        // Three presses in one task: the game takes the first, the other two wait in the queue.
        await page.evaluate(() => {
            for (const key of "  1") window.dispatchEvent(new KeyboardEvent("keydown", { key }));
        });
        await expect_picture(page, pictures[3], "the page after three keys typed at once");
        await context.close();
    });

    test("each page's text is there for screen readers as the page comes, the canvas labelled", async () => {
        const { pictures } = headless_pictures("  ");
        const { context, page } = await open_page(site, `clock=${k_clock}&square`);
        const canvas = await page.$("#screen");
        assert.equal(await canvas.getAttribute("role"), "img");
        assert.match(await canvas.getAttribute("aria-label"), /screen/);
        assert.equal(await page.getAttribute("#screen-text", "aria-live"), "polite");
        await expect_picture(page, pictures[0], "the title page");
        assert.ok((await screen_text(page)).includes("RUNE ORVEX!"));
        assert.equal((await screen_text(page)).at(-1), "Press spacebar to continue");
        await page.keyboard.press("Space");
        await page.keyboard.press("Space");
        await page.waitForFunction(() => document.getElementById("screen-text").textContent.includes("MAKE YOUR"));
        assert.deepEqual(await screen_text(page), [
            "RUNES - A FUN & INTERESTING GAME",
            "1.-> HOW TO USE THIS GAME",
            "2.-> 1-RUNE READING",
            "3.-> 3-RUNE READING",
            "4.-> 6-RUNE READING",
            "5.-> BIBLIOGRAPHY",
            "6.-> HISTORY",
            "7.-> EXIT",
            "MAKE YOUR SELECTION HERE -->",
        ]);
        // Hidden from sight, not from assistive technology.
        const box = await page.$eval("#screen-text", (e) => {
            const style = getComputedStyle(e);
            return [e.getBoundingClientRect().width, style.display, style.visibility];
        });
        assert.deepEqual(box, [1, "block", "visible"]);
        await context.close();
    });

    test("Ctrl+S saves the picture on the screen as a PNG, as a window of 1280 x 700 shows it, and is no key of the game's", async () => {
        const { pictures } = headless_pictures("  ");
        const saved = headless_pictures("  ", "--snapshot-size", "1280x700", "--square-pixels").pictures;
        const { context, page } = await open_page(site, `clock=${k_clock}&square`, { acceptDownloads: true });
        await expect_picture(page, pictures[0], "the title page");
        await page.keyboard.press("Space");
        await expect_picture(page, pictures[1], "the chart");
        const [download] = await Promise.all([page.waitForEvent("download"), page.keyboard.press("Control+s")]);
        const png = read_png(readFileSync(await download.path()));
        assert.deepEqual([png.width, png.height], [1280, 700]);
        assert.ok(Buffer.from(rgb_of(png)).equals(Buffer.from(saved[1])), "the saved picture is the chart");
        await page.keyboard.press("Space");
        await expect_picture(page, pictures[2], "the menu: Ctrl+S was no key");
        await context.close();
    });

    test("a desktop page names the game, its keys and Ctrl+S beside or under the picture, and links its documentation; a phone's has its keys instead", async () => {
        const { context, page } = await open_page(site, `clock=${k_clock}`, { viewport: { width: 1280, height: 800 } });
        await title_shown(page);
        assert.equal(await page.isVisible("#about"), true);
        assert.match(await page.textContent("#about"), /^Rune Orvex .*Any key.*1–7.*Ctrl\+S: save the picture.*Help$/s);
        const docs = await page.request.get(new URL(await page.getAttribute("#about a", "href"), site.url()).href);
        assert.equal(docs.headers()["content-type"], "text/plain; charset=utf-8");
        assert.match(await docs.text(), /^# Playing in a browser\n/);
        await context.close();
        const phone = await open_page(site, `clock=${k_clock}`, { viewport: { width: 844, height: 390 }, isMobile: true, hasTouch: true });
        await title_shown(phone.page);
        assert.equal(await phone.page.isVisible("#about"), false);
        await phone.context.close();
    });

    test("a malformed clock in the address is named on the page in its own words and nothing starts", async () => {
        const { context, page } = await open_page(site, "clock=25:00");
        await page.waitForFunction(() => document.getElementById("line").textContent.includes("clock"));
        assert.match(await page.textContent("#line"), /^the page's clock must be HH:MM:SS\.hh .* not '25:00'$/);
        assert.equal(await page.isHidden("#screen"), true);
        await context.close();
    });
});
