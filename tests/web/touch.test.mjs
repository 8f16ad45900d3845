// The page on a phone in chromium's touch emulation: taps are Space or the menu entry tapped,
// the on-screen keys type their keys, the layout turns with the screen, and a long press saves
// the picture (or shares it where the browser can). Skips without a chromium.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { describe, test } from "node:test";

import {
    expect_picture, headless_pictures, k_clock, k_missing, open_page, rgb_of, screen_text, title_shown, use_browser,
} from "./harness.mjs";
import { read_png } from "./png.mjs";

// 320 CSS pixels at a ratio of 2 hold the square-pixel picture at exactly 640 x 350, so the
// canvas can be held against the headless pictures.
const k_small_phone = { viewport: { width: 320, height: 640 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const k_phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const k_phone_sideways = { ...k_phone, viewport: { width: 844, height: 390 } };
const k_small_phone_sideways = { ...k_small_phone, viewport: { width: 568, height: 320 } };

function box_of(page, selector) {
    return page.$eval(selector, (element) => {
        const { left, top, right, bottom } = element.getBoundingClientRect();
        return { left, top, right, bottom, shown: getComputedStyle(element).display !== "none" };
    });
}

// A finger held on the picture for `ms`, through the same touch events a screen sends.
async function hold(page, x, y, ms) {
    const session = await page.context().newCDPSession(page);
    await session.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y }] });
    await page.waitForTimeout(ms);
    await session.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await session.detach();
}

describe("the page on a touch screen", { skip: k_missing ?? false }, () => {
    const site = use_browser();

    test("a tap is Space, a tap on a menu line chooses its entry, the keys below type theirs", async () => {
        const pictures = headless_pictures("  2  <Esc><Enter>7").pictures;
        const { context, page, errors } = await open_page(site, `clock=${k_clock}&square`, k_small_phone);
        await expect_picture(page, pictures[0], "the title page");
        await page.tap("#screen", { position: { x: 160, y: 100 } });
        await expect_picture(page, pictures[1], "the chart, after a tap on the title");
        await page.tap("#screen", { position: { x: 20, y: 120 } });
        await expect_picture(page, pictures[2], "the menu, after a tap on the chart");
        // Entry 2 is text row 9 of 25; the tap is on the blank row below it, nearer to it.
        await page.tap("#screen", { position: { x: 160, y: (9.3 / 25) * 175 } });
        await expect_picture(page, pictures[3], "the one-rune reading's intro, after a tap on entry 2");
        await page.tap("#keys button:text-is('Space')");
        await expect_picture(page, pictures[4], "the rune page, after the Space key");
        await page.tap("#keys button:text-is('Space')");
        await page.tap("#keys button:text-is('Esc')");
        await expect_picture(page, pictures[6], "the invalid-selection page, after Esc at the menu");
        await page.tap("#keys button:text-is('Enter')");
        await page.tap("#keys button:text-is('7')");
        await expect_picture(page, pictures[8], "the exit page, after the 7 key");
        assert.deepEqual(errors, []);
        await context.close();
    });

    test("the tap that ends the game only ends it: the reload button that comes under the finger stays unpressed", async () => {
        const ended = async (page) => {
            await page.waitForSelector("#retry:not([hidden])", { timeout: 5000 });
            return page.textContent("#line");
        };
        // Where the button stands once the game has ended, from a first game ended by keys.
        const first = await open_page(site, `clock=${k_clock}`, k_phone_sideways);
        await title_shown(first.page);
        for (const key of "  7 ") await first.page.keyboard.press(key === " " ? "Space" : key);
        await ended(first.page);
        const button = await box_of(first.page, "#retry");
        await first.context.close();

        const { context, page, errors } = await open_page(site, `clock=${k_clock}`, k_phone_sideways);
        await title_shown(page);
        for (const key of "  7") await page.keyboard.press(key === " " ? "Space" : key);
        await page.waitForFunction(() => document.getElementById("screen-text").textContent.includes("Thank"));
        await page.evaluate(() => { window.still_this_page = true; });
        await page.touchscreen.tap((button.left + button.right) / 2, (button.top + button.bottom) / 2);
        assert.match(await ended(page), /has ended/);
        await page.waitForTimeout(500);
        assert.equal(await page.evaluate(() => window.still_this_page), true, "the page was not reloaded");
        assert.deepEqual(errors, []);
        await Promise.all([page.waitForEvent("load"), page.tap("#retry")]);
        await title_shown(page);  // a tap of its own presses it
        await context.close();
    });

    test("upright, the picture takes the full width with the keys and a hint below; sideways the keys are beside it", async () => {
        const upright = await open_page(site, `clock=${k_clock}`, k_phone);
        await title_shown(upright.page);
        const [screen, keys, text, hint] = await Promise.all(["#screen", "#keys", "#screen-text", "#hint"].map((s) => box_of(upright.page, s)));
        assert.deepEqual([screen.left, screen.top, screen.right], [0, 0, 390]);
        assert.ok(Math.abs(screen.bottom - 292.5) < 0.5, `a 4:3 picture ${screen.bottom} high`);
        assert.ok(keys.shown && keys.top >= screen.bottom && hint.shown && hint.top >= keys.bottom);
        assert.match(await upright.page.textContent("#hint"), /sideways/);
        // Under the keys, the page's text to read, line for line, page after page.
        assert.ok(text.top >= keys.bottom && text.bottom <= hint.top && text.bottom - text.top > 300,
                  `the text fills the space under the keys (${text.top} to ${text.bottom})`);
        const shown_lines = (page) => page.$$eval("#screen-text p", (lines) => lines.map((line) => {
            const { left, right, bottom } = line.getBoundingClientRect();
            return { text: line.textContent, size: parseFloat(getComputedStyle(line).fontSize), left, right, bottom };
        }));
        let lines = await shown_lines(upright.page);
        assert.deepEqual(lines.map((line) => line.text), await screen_text(upright.page));
        assert.equal(lines[0].text, "RUNE ORVEX!");
        for (const line of lines) {
            assert.ok(line.size >= 16 && line.left >= 0 && line.right <= 390, `'${line.text}' readable on the screen`);
        }
        for (const key of "  6") await upright.page.keyboard.press(key === " " ? "Space" : key);
        await upright.page.waitForFunction(() => document.getElementById("screen-text").textContent.includes("futhark"));
        lines = await shown_lines(upright.page);
        assert.deepEqual(lines.map((line) => line.text), await screen_text(upright.page));
        assert.ok(lines.at(-1).bottom > text.bottom, "a long page runs on below");
        await upright.page.$eval("#screen-text", (element) => { element.scrollTop = element.scrollHeight; });
        await upright.page.keyboard.press("Space");
        await upright.page.waitForFunction(() => document.getElementById("screen-text").scrollTop === 0 &&
                                           !document.getElementById("screen-text").textContent.includes("futhark"));
        await upright.context.close();

        const sideways = await open_page(site, `clock=${k_clock}`, k_phone_sideways);
        await title_shown(sideways.page);
        const [screen2, keys2, hint2] = await Promise.all(["#screen", "#keys", "#hint"].map((s) => box_of(sideways.page, s)));
        assert.ok(keys2.shown && keys2.left >= screen2.right && !hint2.shown);
        assert.ok(screen2.right - screen2.left >= 390 * 4 / 3 - 1, "the picture keeps the full height");
        await sideways.context.close();
    });

    for (const [what, phone] of [["upright", k_phone], ["sideways", k_phone_sideways], ["sideways on a small phone", k_small_phone_sideways]]) {
        test(`${what}, every on-screen key is at least 44 x 44 and on the screen`, async () => {
            const { context, page } = await open_page(site, `clock=${k_clock}`, phone);
            await title_shown(page);
            const keys = await page.$$eval("#keys button", (buttons) => buttons.map((button) => {
                const { left, top, right, bottom } = button.getBoundingClientRect();
                return { key: button.textContent, left, top, right, bottom };
            }));
            assert.equal(keys.length, 11);
            const { width, height } = phone.viewport;
            for (const { key, left, top, right, bottom } of keys) {
                assert.ok(right - left >= 44 && bottom - top >= 44, `${key}: ${right - left} x ${bottom - top}`);
                assert.ok(left >= 0 && top >= 0 && right <= width && bottom <= height, `${key} on the screen`);
            }
            await context.close();
        });
    }

    test("with a mouse there are no on-screen keys and no hint, and a click is no key", async () => {
        const { pictures } = headless_pictures(" ");
        const { context, page } = await open_page(site, `clock=${k_clock}&square`);
        await expect_picture(page, pictures[0], "the title page");
        assert.equal((await box_of(page, "#keys")).shown, false);
        assert.equal((await box_of(page, "#hint")).shown, false);
        await page.click("#screen");
        await page.waitForTimeout(200);
        await expect_picture(page, pictures[0], "the title page still, after a click");
        await context.close();
    });

    test("a long press saves the picture as a PNG, as a window of 1280 x 700 shows it, and is no key", async () => {
        const { pictures } = headless_pictures(" ");
        const saved = headless_pictures(" ", "--snapshot-size", "1280x700", "--square-pixels").pictures;
        const { context, page } = await open_page(site, `clock=${k_clock}&square`, { ...k_small_phone, acceptDownloads: true });
        await expect_picture(page, pictures[0], "the title page");
        const [download] = await Promise.all([page.waitForEvent("download"), hold(page, 160, 100, 700)]);
        assert.match(download.suggestedFilename(), /^rune-orvex-\d{4}-\d\d-\d\d-\d{6}\.png$/);
        const png = read_png(readFileSync(await download.path()));
        assert.deepEqual([png.width, png.height], [1280, 700]);
        assert.ok(Buffer.from(rgb_of(png)).equals(Buffer.from(saved[0])), "the saved picture is the screen's");
        await expect_picture(page, pictures[0], "the title page still, after the long press");
        await context.close();
    });

    test("where the browser can share files, the long press shares the picture instead", async () => {
        const { context, page } = await open_page(site, `clock=${k_clock}&square`, k_small_phone);
        await page.addInitScript(() => {
            window.shared = [];
            navigator.canShare = (data) => data.files?.every((file) => file.type === "image/png");
            navigator.share = async (data) => {
                window.shared.push({ name: data.files[0].name, type: data.files[0].type, size: data.files[0].size });
            };
        });
        await page.reload();
        await title_shown(page);
        await page.waitForTimeout(100);
        await hold(page, 160, 100, 700);
        await page.waitForFunction(() => window.shared.length === 1);
        const [shared] = await page.evaluate(() => window.shared);
        assert.match(shared.name, /^rune-orvex-.*\.png$/);
        assert.equal(shared.type, "image/png");
        assert.ok(shared.size > 1000);
        await context.close();
    });
});
