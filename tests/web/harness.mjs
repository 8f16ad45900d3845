// What the browser tests share: where the site and the native binary are, the headless pictures
// of a key script, copies of the site, a served site and a browser for one file of tests, and a
// wait for the canvas to show a picture exactly. Used by the *.test.mjs files that open the page.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { cpSync, existsSync, mkdtempSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before } from "node:test";

import { find_chromium, launch_chromium } from "./browser.mjs";
import { read_png } from "./png.mjs";
import { start_server } from "./static_server.mjs";

export const k_root = fileURLToPath(new URL("../..", import.meta.url));
export const k_site = process.env.RUNES_WEB_SITE ?? join(k_root, "build-web/site");
export const k_binary = process.env.RUNES_BINARY ?? join(k_root, "build/runes");
export const k_clock = "12:00:30.00";
export const k_chromium = find_chromium();

// Why a test cannot run here, handed back; null when it can. In CI (CI=true), where .ci/run
// installs what every test needs, a reason fails the file that asks at once instead of letting
// its tests skip, whatever the runner counts as skipped.
export function required_in_ci(reason) {
    if (reason !== null && process.env.CI === "true")
        throw new Error(`in CI no browser test may skip, yet ${reason}`);
    return reason;
}

// Why the page cannot be tested here, or null when it can.
export const k_missing = required_in_ci(
    !k_chromium ? "no chromium on PATH (set RUNES_CHROMIUM to use another)"
    : !existsSync(join(k_site, "runes.wasm")) ? `no page in ${k_site}: run 'make web'`
    : !existsSync(k_binary) ? `no ${k_binary}: run 'make build'` : null);

// Start-up (title, chart), the menu, a one-rune reading (its intro page and its one rune page),
// the menu again and the exit page: seven key waits, one key each.
export const k_whole_game = "  2  7 ";

// The pictures the headless platform shows at each key wait of the script, in order; with
// more options such as --snapshot-size, as a window of that size shows them.
export function headless_pictures(script, ...options) {
    const dir = mkdtempSync(join(tmpdir(), "runes-web-"));
    try {
        const run = spawnSync(k_binary, ["--headless", "--keys", script, "--clock", k_clock,
                                         "--snapshots", dir, ...options]);
        const pictures = readdirSync(dir).sort().map((name) => read_png(join(dir, name)).pixels);
        return { status: run.status, pictures };
    } finally {
        rmSync(dir, { recursive: true, force: true });
    }
}

export function whole_game_pictures() {
    const run = headless_pictures(k_whole_game);
    assert.equal(run.status, 0, `the headless game did not end after '${k_whole_game}'`);
    assert.equal(run.pictures.length, k_whole_game.length, "one picture per key wait");
    return run.pictures;
}

// A copy of the site, gone after the tests, with some of its files taken away; a test may also
// deploy a new build over it, as a host would.
export function copy_of_site(...missing) {
    const dir = mkdtempSync(join(tmpdir(), "runes-site-"));
    cpSync(k_site, dir, { recursive: true });
    for (const file of missing) rmSync(join(dir, file));
    after(() => rmSync(dir, { recursive: true, force: true }));
    return dir;
}

// A served site and one browser for the tests of one describe; open_page gives each test a
// context of its own, so no test sees another's service worker or cache. options: site, the
// folder to serve; headers, the server's for every file; launch, chromium's options or an async
// function that makes them (and `stop`, called when the browser has gone).
export function use_browser(options = {}) {
    const handle = { server: null, browser: null };
    before(async () => {
        handle.server = await start_server(options.site ?? k_site, options.headers);
        const launch = typeof options.launch === "function" ? await options.launch() : options.launch;
        handle.browser = await launch_chromium(k_chromium, launch);
    });
    after(async () => {
        await handle.browser?.close();
        await handle.server?.close();
        await options.stop?.();
    });
    handle.url = (query = "") => `${handle.server.url}${query ? `?${query}` : ""}`;
    return handle;
}

// Opens the page in a new context and collects the page's script errors and failed requests.
export async function open_page(handle, query, context_options = {}) {
    const context = await handle.browser.newContext({ viewport: { width: 640, height: 350 }, ...context_options });
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(error));
    page.on("requestfailed", (request) => errors.push(new Error(`failed: ${request.url()}`)));
    await page.goto(handle.url(query));
    return { context, page, errors };
}

// The number of the canvas' pixels that differ from a 640 x 350 RGB picture; -1 when the canvas
// is hidden or not 640 x 350. Runs in the page.
function differing_pixels() {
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
}

// Waits until the canvas, read at square pixels in a 640 x 350 view, shows exactly this picture.
export async function expect_picture(page, rgb, what) {
    await page.evaluate((bytes) => {
        window.expected_rgb = Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0));
    }, Buffer.from(rgb).toString("base64"));
    try {
        await page.waitForFunction(`(${differing_pixels})() === 0`, null, { timeout: 5000, polling: 50 });
    } catch {
        assert.fail(`${what}: the canvas never showed the headless picture ` +
                    `(${await page.evaluate(`(${differing_pixels})()`)} pixels differ; -1: no 640 x 350 canvas)`);
    }
}

// Plays the whole game's keys, the page showing the headless picture at each key wait, and waits
// for the line that says the game has ended.
export async function play_whole_game(page) {
    const pictures = whole_game_pictures();
    for (const [index, key] of [...k_whole_game].entries()) {
        await expect_picture(page, pictures[index], `wait ${index + 1} of '${k_whole_game}'`);
        await page.keyboard.press(key_name(key));
    }
    await page.waitForSelector("#line:not([hidden])");
}

// With the network gone, a reload starts the game and plays from the title to the menu.
export async function start_offline_to_the_menu(context, page) {
    const { pictures } = headless_pictures("  ");
    await context.setOffline(true);
    await page.reload();
    await expect_picture(page, pictures[0], "the title page, offline");
    await page.keyboard.press("Space");
    await expect_picture(page, pictures[1], "the chart, offline");
    await page.keyboard.press("Space");
    await expect_picture(page, pictures[2], "the menu, offline");
}

// The text the page holds for screen readers, one entry a line.
export function screen_text(page) {
    return page.evaluate(() => [...document.querySelectorAll("#screen-text p")].map((p) => p.textContent));
}

// Waits for the title page: the game has started and drawn.
export function title_shown(page) {
    return page.waitForFunction(() => performance.getEntriesByName("runes title shown").length > 0);
}

// The RGB bytes of a PNG's pixels, whatever its channels.
export function rgb_of(png) {
    if (png.channels === 3) return png.pixels;
    const rgb = new Uint8Array(png.width * png.height * 3);
    for (let at = 0; at < png.width * png.height; ++at)
        rgb.set(png.pixels.subarray(at * png.channels, at * png.channels + 3), at * 3);
    return rgb;
}

export function key_name(key) {
    return key === " " ? "Space" : key;
}
