// The page as an installable app: its manifest and icons, and its service worker, which keeps
// the game's files so that it plays with no network after the first visit, and keeps a new build
// for the visit after the one that finds it. Skips without a chromium.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { createHash } from "node:crypto";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, test } from "node:test";

import {
    copy_of_site, expect_picture, headless_pictures, k_clock, k_missing, k_root, k_site, open_page,
    required_in_ci, start_offline_to_the_menu, title_shown, use_browser,
} from "./harness.mjs";
import { read_png } from "./png.mjs";
import { site_files } from "./static_server.mjs";

const k_icon_maker = join(k_root, "build/tools/runes-make-icon");
const k_new_title = "Rune Orvex, the new build";

function sha256(bytes) {
    return createHash("sha256").update(bytes).digest("hex");
}

// A new build over the site in `dir`, as a host deploys one: the page with another title, the
// files in `changes` (name: bytes) replaced, and a worker that names another cache and the new
// files' digests (or, with `worker_first`, the digests of files that are not there yet).
function deploy_new_build(dir, changes = {}, { worker_first = false } = {}) {
    const page = readFileSync(join(dir, "index.html"), "utf8");
    assert.ok(page.includes("<title>Rune Orvex</title>"), "the page has its title");
    const files = { "index.html": Buffer.from(page.replace("<title>Rune Orvex</title>", `<title>${k_new_title}</title>`)),
                    ...changes };
    let worker = readFileSync(join(dir, "sw.js"), "utf8");
    assert.match(worker, /runes-[0-9a-f]{16}/);
    worker = worker.replace(/runes-[0-9a-f]{16}/, "runes-0123456789abcdef");
    for (const [file, bytes] of Object.entries(files)) {
        const digest = sha256(readFileSync(join(dir, file)));
        assert.ok(worker.includes(digest), `sw.js has the digest of ${file}`);
        worker = worker.replace(digest, sha256(bytes));
        if (!worker_first) writeFileSync(join(dir, file), bytes);
    }
    writeFileSync(join(dir, "sw.js"), worker);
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

// The worker is in charge: the next visit plays what it keeps.
function kept(page) {
    return page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
}

// Waits until the registration has a new build's worker waiting, which means it has kept it.
async function newer_build_kept(page) {
    const waiting = () => page.evaluate(async () => Boolean((await navigator.serviceWorker.getRegistration())?.waiting));
    for (let tries = 0; tries < 100; ++tries) {
        if (await waiting()) return;
        await page.waitForTimeout(100);
    }
    assert.fail("the new build's worker never came to wait");
}

// The SHA-256 of each file in each of the page's caches, by cache and file.
function kept_digests(page) {
    return page.evaluate(async () => {
        const hex = (buffer) => Array.from(new Uint8Array(buffer), (byte) => byte.toString(16).padStart(2, "0")).join("");
        const result = {};
        for (const name of await caches.keys()) {
            const cache = await caches.open(name);
            result[name] = {};
            for (const request of await cache.keys()) {
                const bytes = await (await cache.match(request)).arrayBuffer();
                result[name][new URL(request.url).pathname.slice(1)] = hex(await crypto.subtle.digest("SHA-256", bytes));
            }
        }
        return result;
    });
}

describe("the page installed and offline", { skip: k_missing ?? false }, () => {
    const site = use_browser();

    test("after one visit the page reloads and plays to the menu with the network gone", async () => {
        const { pictures } = headless_pictures("  ");
        const { context, page, errors } = await open_page(site, `clock=${k_clock}&square`);
        await expect_picture(page, pictures[0], "the title page, online");
        await kept(page);
        const asked_online = site.server.requests.length;
        await start_offline_to_the_menu(context, page);
        assert.deepEqual(site.server.requests.slice(asked_online), [], "nothing asked of the server offline");
        assert.deepEqual(errors, []);
        await context.close();
    });

    test("only the game's own files come from the kept build; any other address goes to the server", async () => {
        const { context, page } = await open_page(site, `clock=${k_clock}`);
        await kept(page);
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

describe("the first visit", { skip: k_missing ?? false }, () => {
    const dir = copy_of_site();
    const site = use_browser({ site: dir });

    test("asks the server for each file once, and the worker keeps only this build's files", async () => {
        const context = await site.browser.newContext({ viewport: { width: 640, height: 350 } });
        const page = await context.newPage();
        // The browser's cache holds another build's icon, which the page itself never loads.
        await page.goto(new URL("missing.html", site.url()).href);
        await page.evaluate(() => fetch("icons/runes-512.png").then((response) => response.arrayBuffer()));
        const other_icon = readFileSync(join(dir, "icons/runes-192.png"));
        deploy_new_build(dir, { "icons/runes-512.png": other_icon });
        const asked_before = site.server.requests.length;
        await page.goto(site.url(`clock=${k_clock}`));
        await title_shown(page);
        await kept(page);
        const asked = {};
        for (const path of site.server.requests.slice(asked_before)) {
            const file = path === "/" ? "index.html" : path.slice(1);
            asked[file] = (asked[file] ?? 0) + 1;
        }
        const files = site_files(dir).filter((file) => file !== "sw.js");
        assert.deepEqual(Object.keys(await kept_digests(page)).sort(), ["runes-0123456789abcdef", "runes-newest"]);
        assert.deepEqual(asked, Object.fromEntries([...files, "sw.js"].map((file) => [file, 1])), "each file asked for once");
        assert.deepEqual((await kept_digests(page))["runes-0123456789abcdef"],
                         Object.fromEntries(files.map((file) => [file, sha256(readFileSync(join(dir, file)))])),
                         "the cache holds every file of this build, the icon too");
        await context.close();
    });
});

describe("a server with a new worker but not yet all of its files", { skip: k_missing ?? false }, () => {
    const dir = copy_of_site();
    const site = use_browser({ site: dir });

    test("keeps nothing, and the page plays from the network", async () => {
        deploy_new_build(dir, { "runes.wasm": Buffer.from("not yet uploaded") }, { worker_first: true });
        const { context, page } = await open_page(site, `clock=${k_clock}`);
        await title_shown(page);
        const outcome = await page.evaluate(() => navigator.serviceWorker.register("sw.js").then((registration) => {
            const worker = registration.installing ?? registration.waiting ?? registration.active;
            return worker.state === "redundant" || worker.state === "activated" ? worker.state : new Promise((resolve) => {
                worker.addEventListener("statechange", () => {
                    if (worker.state === "redundant" || worker.state === "activated") resolve(worker.state);
                });
            });
        }));
        assert.equal(outcome, "redundant", "the worker's install failed");
        assert.deepEqual(await page.evaluate(() => caches.keys()), [], "no cache kept");
        await page.reload();
        await title_shown(page);
        assert.equal(await page.evaluate(() => navigator.serviceWorker.controller), null);
        await context.close();
    });
});

describe("a new build of the site", { skip: k_missing ?? false }, () => {
    const dir = copy_of_site();
    const site = use_browser({ site: dir });

    test("is found while the kept build plays at once, and played by every page opened after, none of them with files of two builds", async () => {
        const context = await site.browser.newContext({ viewport: { width: 640, height: 350 } });
        const started = await record_starts(context);
        const visit = async () => {
            const page = await context.newPage();
            await page.goto(site.url(`clock=${k_clock}`));
            await title_shown(page);
            return page;
        };
        const page_of = (page) => page.evaluate(() => fetch("index.html").then((response) => response.text()))
            .then((text) => /<title>(.*)<\/title>/.exec(text)[1]);
        await kept(await visit());
        await context.pages()[0].close();
        deploy_new_build(dir);

        const playing = await visit();
        assert.deepEqual(started, ["Rune Orvex", "Rune Orvex"], "the kept build played without waiting");
        await newer_build_kept(playing);
        const second = await visit();
        assert.equal(started.at(-1), k_new_title, "a page opened next plays the new build");
        assert.deepEqual([await page_of(playing), await page_of(second)], ["Rune Orvex", k_new_title],
                         "each page gets the files of its own build");
        await playing.reload();
        await title_shown(playing);
        assert.equal(started.at(-1), k_new_title, "so does the page loaded again");

        // Once no page of the old worker is open, the new one takes charge and the old build goes.
        await Promise.all(context.pages().map((page) => page.close()));
        const after = await visit();
        await after.waitForFunction(() => navigator.serviceWorker.controller !== null);
        assert.deepEqual((await after.evaluate(() => caches.keys())).filter((name) => name !== "runes-newest"),
                         ["runes-0123456789abcdef"], "the old build's cache is gone");
        await context.setOffline(true);
        await after.reload();
        await title_shown(after);
        assert.equal(await after.title(), k_new_title, "offline, the new build plays");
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
