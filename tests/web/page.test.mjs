// The built page in headless chromium, held pixel for pixel against the headless snapshots of
// the same key presses. Needs `make build` and `make web`; skips without a chromium on PATH.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";

import { find_chromium, launch_chromium } from "./browser.mjs";
import { read_rgb_png } from "./png.mjs";
import { start_server } from "./static_server.mjs";

const k_root = fileURLToPath(new URL("../..", import.meta.url));
const k_site = process.env.RUNES_WEB_SITE ?? join(k_root, "build-web/site");
const k_binary = process.env.RUNES_BINARY ?? join(k_root, "build/runes");
const k_clock = "12:00:30.00";
const k_chromium = find_chromium();
const k_missing = !k_chromium ? "no chromium on PATH (set RUNES_CHROMIUM to use another)"
    : !existsSync(join(k_site, "runes.wasm")) ? `no page in ${k_site}: run 'make web'`
    : !existsSync(k_binary) ? `no ${k_binary}: run 'make build'` : null;

// The pictures the headless platform shows at each key wait of the script, in order.
function headless_pictures(script) {
    const dir = mkdtempSync(join(tmpdir(), "runes-web-"));
    try {
        const run = spawnSync(k_binary, ["--headless", "--keys", script, "--clock", k_clock,
                                         "--snapshots", dir]);
        const pictures = readdirSync(dir).sort().map((name) => read_rgb_png(join(dir, name)).rgb);
        return { status: run.status, pictures };
    } finally {
        rmSync(dir, { recursive: true, force: true });
    }
}

// Start-up (title, chart), the menu, a one-rune reading (its intro page and its one rune page),
// the menu again and the exit page: seven key waits, one key each.
const k_whole_game = "  2  7 ";

function whole_game_pictures() {
    const run = headless_pictures(k_whole_game);
    assert.equal(run.status, 0, `the headless game did not end after '${k_whole_game}'`);
    assert.equal(run.pictures.length, k_whole_game.length, "one picture per key wait");
    return run.pictures;
}

// Waits until the canvas, read at square pixels, shows exactly this 640 x 350 RGB picture.
async function expect_picture(page, rgb, what) {
    await page.evaluate((bytes) => { window.expected_rgb = Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0)); },
                        Buffer.from(rgb).toString("base64"));
    const differing = () => {
        const canvas = document.getElementById("screen");
        if (canvas.hidden || canvas.width !== 640 || canvas.height !== 350) return -1;
        const rgba = canvas.getContext("2d").getImageData(0, 0, 640, 350).data;
        let count = 0;
        for (let pixel = 0; pixel < 640 * 350; ++pixel) {
            for (let channel = 0; channel < 3; ++channel) {
                if (rgba[pixel * 4 + channel] !== window.expected_rgb[pixel * 3 + channel]) {
                    ++count;
                    break;
                }
            }
        }
        return count;
    };
    try {
        await page.waitForFunction(`(${differing})() === 0`, null, { timeout: 5000, polling: 50 });
    } catch {
        assert.fail(`${what}: the canvas never showed the headless picture ` +
                    `(${await page.evaluate(`(${differing})()`)} pixels differ; -1: no 640 x 350 canvas)`);
    }
}

function key_name(key) {
    return key === " " ? "Space" : key;
}

describe("the page in a browser", { skip: k_missing ?? false }, () => {
    let server;
    let browser;
    let page;

    before(async () => {
        server = await start_server(k_site);
        browser = await launch_chromium(k_chromium);
    });
    after(async () => {
        await browser?.close();
        await server?.close();
    });

    async function open_page(query) {
        page = await browser.newPage({ viewport: { width: 640, height: 350 } });
        const errors = [];
        page.on("pageerror", (error) => errors.push(error));
        page.on("requestfailed", (request) => errors.push(new Error(`failed: ${request.url()}`)));
        await page.goto(`${server.url}?${query}`);
        return errors;
    }

    test("start-up, menu, one reading and exit page show the headless pictures exactly", async () => {
        const pictures = whole_game_pictures();
        const errors = await open_page(`clock=${k_clock}&square`);
        for (const [index, key] of [...k_whole_game].entries()) {
            await expect_picture(page, pictures[index], `wait ${index + 1} of '${k_whole_game}'`);
            await page.keyboard.press(key_name(key));
        }
        await page.waitForSelector("#line:not([hidden])");
        assert.match(await page.textContent("#line"), /has ended\. To play again, reload this page\./);
        assert.equal(await page.isHidden("#screen"), true);
        assert.deepEqual(errors, []);
        await page.close();
    });

    test("keys typed ahead are taken in order", async () => {
        const { pictures } = headless_pictures("  1");
        await open_page(`clock=${k_clock}&square`);
        await expect_picture(page, pictures[0], "the title page");
        // Three presses in one task: the game takes the first, the other two wait in the queue.
        await page.evaluate(() => {
            for (const key of "  1") window.dispatchEvent(new KeyboardEvent("keydown", { key }));
        });
        await expect_picture(page, pictures[3], "the page after three keys typed at once");
        await page.close();
    });

    test("the browser's own action is prevented for the keys the game takes, and only for them", async () => {
        await open_page(`clock=${k_clock}&square`);
        await page.evaluate(() => {
            window.prevented = [];
            window.addEventListener("keydown", (event) => window.prevented.push(event.defaultPrevented));
        });
        const cases = [
            ["Tab", true], ["Backspace", true], ["F5", true], ["Control+r", true], ["Space", true],
            ["ArrowDown", true], ["Alt+f", true], ["Shift", false], ["Control", false],
        ];
        for (const [key] of cases) await page.keyboard.press(key);
        const prevented = await page.evaluate(() => window.prevented);
        // A chord sends its modifier first, which the game does not take.
        const expected = cases.flatMap(([key, taken]) => (key.includes("+") ? [false, taken] : [taken]));
        assert.deepEqual(prevented, expected);
        await page.close();
    });

    test("the screen keeps its 4:3 shape, centred, as the window changes size", async () => {
        await open_page(`clock=${k_clock}`);
        await page.setViewportSize({ width: 800, height: 600 });
        await page.waitForSelector("#screen:not([hidden])");
        const box = () => page.evaluate(() => {
            const canvas = document.getElementById("screen");
            const { left, top, width, height } = canvas.getBoundingClientRect();
            return [canvas.width, canvas.height, left, top, width, height];
        });
        assert.deepEqual(await box(), [800, 600, 0, 0, 800, 600]);
        await page.setViewportSize({ width: 1000, height: 500 });
        await page.waitForFunction(() => document.getElementById("screen").height === 500);
        assert.deepEqual(await box(), [666, 500, 167, 0, 666, 500]);
        await page.close();
    });

    test("a malformed clock in the address is named on the page and nothing starts", async () => {
        await open_page("clock=25:00");
        await page.waitForFunction(() => document.getElementById("line").textContent.includes("clock"));
        assert.match(await page.textContent("#line"), /^runes: the page's clock must be HH:MM:SS\.hh .* not '25:00'$/);
        assert.equal(await page.isHidden("#screen"), true);
        await page.close();
    });
});
