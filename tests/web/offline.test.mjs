// The page as an installable app: its manifest and icons, and its service worker, which keeps
// the files so that the game plays with no network after the first visit. Skips without a
// chromium.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, test } from "node:test";

import {
    expect_picture, headless_pictures, k_clock, k_missing, k_root, k_site, open_page, use_browser,
} from "./harness.mjs";
import { read_png } from "./png.mjs";

const k_icon_maker = join(k_root, "build/tools/runes-make-icon");

describe("the page installed and offline", { skip: k_missing ?? false }, () => {
    const site = use_browser();

    test("after one visit the page reloads and plays to the menu with the network gone", async () => {
        const { pictures } = headless_pictures("  ");
        const { context, page, errors } = await open_page(site, `clock=${k_clock}&square`);
        await expect_picture(page, pictures[0], "the title page, online");
        await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 10000 });
        await page.evaluate(() => navigator.serviceWorker.ready);
        const asked_online = site.server.requests.length;
        await context.setOffline(true);
        await page.reload();
        await expect_picture(page, pictures[0], "the title page, offline");
        await page.keyboard.press("Space");
        await expect_picture(page, pictures[1], "the chart, offline");
        await page.keyboard.press("Space");
        await expect_picture(page, pictures[2], "the menu, offline");
        assert.deepEqual(site.server.requests.slice(asked_online), [], "nothing asked of the server offline");
        assert.deepEqual(errors, []);
        await context.close();
    });

    test("the manifest names the game, stands alone on a dark background, and its icons are there", async () => {
        const { context, page } = await open_page(site, `clock=${k_clock}`);
        const href = await page.getAttribute("link[rel=manifest]", "href");
        const manifest = await (await page.request.get(new URL(href, site.url()).href)).json();
        assert.equal(manifest.name, "Rune Orvex");
        assert.equal(manifest.display, "standalone");
        assert.equal(manifest.background_color, "#000000");
        assert.equal(manifest.start_url, "./");
        for (const icon of manifest.icons) {
            const png = read_png(await (await page.request.get(new URL(icon.src, site.url()).href)).body());
            assert.equal(`${png.width}x${png.height}`, icon.sizes, icon.src);
            assert.equal(icon.type, "image/png");
        }
        assert.ok(manifest.icons.some((icon) => icon.sizes === "512x512"), "a 512-pixel icon for splash screens");
        await context.close();
    });

    test("every request of a whole game goes to the page's own origin", async () => {
        const { context, page } = await open_page(site, `clock=${k_clock}`);
        const origins = new Set();
        page.on("request", (request) => origins.add(new URL(request.url()).origin));
        await page.reload();
        for (const key of "  2  7 ") await page.keyboard.press(key === " " ? "Space" : key);
        await page.waitForSelector("#line:not([hidden])");
        assert.deepEqual([...origins], [new URL(site.url()).origin]);
        await context.close();
    });
});

const k_no_icons = !existsSync(k_icon_maker) ? `no ${k_icon_maker}: run 'make build'`
    : !existsSync(join(k_site, "icons")) ? `no page in ${k_site}: run 'make web'` : null;

test("the site's icons are those the icon maker draws now", { skip: k_no_icons ?? false }, () => {
    const dir = mkdtempSync(join(tmpdir(), "runes-icons-"));
    try {
        for (const size of [32, 192, 512]) {
            const fresh = join(dir, `${size}.png`);
            assert.equal(spawnSync(k_icon_maker, [fresh, String(size)]).status, 0, "runes-make-icon ran");
            const kept = read_png(join(k_site, `icons/runes-${size}.png`)).pixels;
            assert.ok(Buffer.from(read_png(fresh).pixels).equals(Buffer.from(kept)),
                      `icons/runes-${size}.png is out of date: run 'make web-icons'`);
        }
    } finally {
        rmSync(dir, { recursive: true, force: true });
    }
});
