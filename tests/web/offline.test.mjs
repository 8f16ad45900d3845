// The page as an installable app: its manifest and icons, and its service worker, which keeps
// the game's files so that it plays with no network after the first visit, and brings a new
// build in on the next visit. Skips without a chromium.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, test } from "node:test";

import {
    copy_of_site, expect_picture, headless_pictures, k_clock, k_missing, k_root, k_site, open_page,
    required_in_ci, use_browser,
} from "./harness.mjs";
import { read_png } from "./png.mjs";

const k_icon_maker = join(k_root, "build/tools/runes-make-icon");

// The same site with another title, and a worker that names another cache, as a new build has.
function deploy_new_build(dir) {
    const edit = (file, from, to) => {
        const text = readFileSync(join(dir, file), "utf8");
        assert.ok(from.test(text), `${file} has ${from}`);
        writeFileSync(join(dir, file), text.replace(from, to));
    };
    edit("index.html", /<title>Rune Orvex<\/title>/, "<title>Rune Orvex, the new build</title>");
    edit("sw.js", /runes-[0-9a-f]{16}/, "runes-0123456789abcdef");
}

// Records the title of every document whose game starts in the context, in order.
async function record_starts(context) {
    const started = [];
    await context.exposeFunction("runes_test_started", (title) => started.push(title));
    await context.addInitScript(() => {
        new MutationObserver((changes, observer) => {
            const canvas = document.getElementById("screen");
            if (canvas && !canvas.hidden) {
                observer.disconnect();
                window.runes_test_started(document.title);
            }
        }).observe(document, { subtree: true, childList: true, attributes: true });
    });
    return started;
}

function controlled(page) {
    return page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 10000 });
}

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

    test("only the game's own files come from the kept build; any other address goes to the server", async () => {
        const { context, page } = await open_page(site, `clock=${k_clock}`);
        await controlled(page);
        const missing = await page.goto(new URL("missing.html", site.url()).href);
        assert.deepEqual([missing.status(), await missing.text()], [404, "Not found\n"]);
        assert.equal(await page.evaluate(() => fetch("missing.js").then((response) => response.status)), 404);
        await context.setOffline(true);
        const manifest = await page.goto(new URL("manifest.webmanifest", site.url()).href);
        assert.equal((await manifest.json()).name, "Rune Orvex");
        const icon = await page.goto(new URL("icons/runes-192.png", site.url()).href);
        assert.equal(icon.headers()["content-type"], "image/png");
        for (const address of [site.url("square"), new URL("index.html?square", site.url()).href]) {
            await page.goto(address);
            assert.equal(await page.title(), "Rune Orvex", address);
        }
        await assert.rejects(page.evaluate(() => fetch("missing.js")), /Failed to fetch/);
        await assert.rejects(page.goto(new URL("missing.html", site.url()).href), /ERR_INTERNET_DISCONNECTED/);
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

describe("a new build of the site", { skip: k_missing ?? false }, () => {
    const dir = copy_of_site();
    const site = use_browser({ site: dir });

    test("is what the next visit plays: its worker takes over before the kept build has started", async () => {
        const context = await site.browser.newContext({ viewport: { width: 640, height: 350 } });
        const started = await record_starts(context);
        const first = await context.newPage();
        await first.goto(site.url(`clock=${k_clock}`));
        await controlled(first);
        await first.close();
        deploy_new_build(dir);

        const next = await context.newPage();
        await next.goto(site.url(`clock=${k_clock}`));
        await next.waitForFunction(() => document.title.includes("new build") &&
                                   performance.getEntriesByName("runes title shown").length > 0, null, { timeout: 10000 });
        assert.deepEqual(started, ["Rune Orvex", "Rune Orvex, the new build"], "the kept build never started");
        assert.deepEqual(await next.evaluate(() => caches.keys()), ["runes-0123456789abcdef"], "the old build's cache is gone");
        await context.setOffline(true);
        await next.reload();
        await next.waitForFunction(() => performance.getEntriesByName("runes title shown").length > 0);
        assert.equal(await next.title(), "Rune Orvex, the new build", "offline, the new build plays");
        await context.close();
    });
});

const k_no_icons = required_in_ci(!existsSync(k_icon_maker) ? `no ${k_icon_maker}: run 'make build'`
    : !existsSync(join(k_site, "icons")) ? `no page in ${k_site}: run 'make web'` : null);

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
