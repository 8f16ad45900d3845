// Measures the built page: its files' size compressed (gzip -9), the time from load to the title
// page shown (first visit; then from the service worker after the browser was restarted, side by
// side with a visit in the running browser, and offline), the CPU the page and the whole browser
// use while the game waits for a key, and Lighthouse's scores for a phone and for a desktop with
// the audits that fail. Run by `make web-measure`; one line per figure.
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";

import { find_chromium, launch_chromium, launch_chromium_with_profile } from "./browser.mjs";
import { site_files, start_server } from "./static_server.mjs";

const k_site = process.env.RUNES_WEB_SITE ?? fileURLToPath(new URL("../../build-web/site", import.meta.url));
const k_loads = 5;
const k_idle_seconds = 30;
const k_ticks_per_second = 100;  // USER_HZ of /proc/PID/stat on Linux

function report_sizes() {
    let raw = 0;
    let compressed = 0;
    for (const name of site_files(k_site)) {
        const bytes = readFileSync(join(k_site, name));
        const packed = gzipSync(bytes, { level: 9 }).length;
        raw += bytes.length;
        compressed += packed;
        console.log(`size  ${name.padEnd(20)} ${String(bytes.length).padStart(7)} B, ${String(packed).padStart(6)} B gzip -9`);
    }
    console.log(`size  ${"all".padEnd(20)} ${String(raw).padStart(7)} B, ${String(compressed).padStart(6)} B gzip -9`);
}

// CPU seconds so far of every process below this one (the browser and its helpers).
function browser_cpu_seconds() {
    const parents = new Map();
    const ticks = new Map();
    for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
        try {
            const stat = readFileSync(`/proc/${pid}/stat`, "latin1");
            const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
            parents.set(Number(pid), Number(fields[1]));
            ticks.set(Number(pid), Number(fields[11]) + Number(fields[12]));
        } catch {
            // the process ended meanwhile
        }
    }
    const below_us = (pid) => {
        for (let at = parents.get(pid); at; at = parents.get(at)) if (at === process.pid) return true;
        return false;
    };
    let total = 0;
    for (const [pid, count] of ticks) if (below_us(pid)) total += count;
    return total / k_ticks_per_second;
}

// The page says when its title is drawn on the console, which is all the measuring does in it
// while it loads: polling the page would run playwright's own scripts there meanwhile.
async function watch_title(context) {
    await context.addInitScript(() => {
        new PerformanceObserver((marks, observer) => {
            const shown = marks.getEntriesByName("runes title shown")[0];
            if (!shown) return;
            observer.disconnect();
            console.debug(`runes title shown at ${shown.startTime}`);
        }).observe({ type: "mark", buffered: true });
    });
    return context;
}

// Milliseconds from the start of the page's navigation to the title page drawn; `navigate` starts
// the load.
async function title_shown_ms(page, navigate) {
    const [message] = await Promise.all([
        page.waitForEvent("console", { predicate: (line) => line.text().startsWith("runes title shown at "), timeout: 20000 }),
        navigate(),
    ]);
    return Number(message.text().slice("runes title shown at ".length));
}

function median(times) {
    return [...times].sort((a, b) => a - b)[Math.floor(times.length / 2)];
}

function report_times(what, times, label = "load") {
    times.sort((a, b) => a - b);
    console.log(`${label}  ${what} ${times.map((t) => t.toFixed(0)).join(", ")} ms ` +
                `(median ${median(times).toFixed(0)} ms)`);
}

// Each load in a fresh context: nothing cached, no service worker yet.
async function report_load_times(browser, url) {
    const times = [];
    for (let load = 0; load < k_loads; ++load) {
        const context = await watch_title(await browser.newContext({ viewport: { width: 1280, height: 800 } }));
        const page = await context.newPage();
        times.push(await title_shown_ms(page, () => page.goto(url, { waitUntil: "commit" })));
        await context.close();
    }
    report_times(`title page shown, first visit over localhost, ${k_loads} loads:`, times);
}

// One visit for the service worker to keep the files, then return visits answered by it, as a
// player makes them, side by side: after the browser was closed and started again, then in a new
// tab of the running browser, then a reload of that tab (the warmest), each time; and reloads with
// no network.
async function report_return_times(chromium, url) {
    const profile = mkdtempSync(join(tmpdir(), "runes-measure-"));
    const open = async () => {
        const context = await watch_title(await launch_chromium_with_profile(chromium, profile, { viewport: { width: 1280, height: 800 } }));
        return { context, page: context.pages()[0] ?? await context.newPage() };
    };
    let { context, page } = await open();
    try {
        await title_shown_ms(page, () => page.goto(url));
        await page.evaluate(() => navigator.serviceWorker.ready);
        const restarted = [];
        const new_tab = [];
        const reloaded = [];
        for (let load = 0; load < k_loads; ++load) {
            await context.close();
            ({ context, page } = await open());
            restarted.push(await title_shown_ms(page, () => page.goto(url, { waitUntil: "commit" })));
            await page.waitForTimeout(1000);  // the browser's own work after its start is done
            await page.close();
            page = await context.newPage();
            new_tab.push(await title_shown_ms(page, () => page.goto(url, { waitUntil: "commit" })));
            reloaded.push(await title_shown_ms(page, () => page.reload({ waitUntil: "commit" })));
        }
        report_times(`title page shown from the service worker after the browser restarted, ${k_loads} loads:`, restarted);
        report_times(`title page shown from the service worker in a new tab of the running browser, ${k_loads} loads:`, new_tab);
        report_times(`title page shown from the service worker, that tab reloaded, ${k_loads} loads:`, reloaded);
        const ratio = (times) => (median(restarted) / median(times)).toFixed(2);
        console.log(`load  after a restart against a new tab ${ratio(new_tab)}, against a reload ${ratio(reloaded)} (medians)`);
        await context.setOffline(true);
        const offline = [];
        for (let load = 0; load < k_loads; ++load)
            offline.push(await title_shown_ms(page, () => page.reload({ waitUntil: "commit" })));
        report_times(`title page shown from the service worker, reloaded offline, ${k_loads} loads:`, offline);
    } finally {
        await context.close();
        rmSync(profile, { recursive: true, force: true });
    }
}

// From a key press to the next page drawn on the canvas (the game's drawing, the scaling to the
// canvas' device pixels, the screen's text), at a window of 1280 x 800 and a 4K one.
async function report_key_to_page(browser, url) {
    for (const [width, height, scale] of [[1280, 800, 1], [1920, 1080, 2]]) {
        const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: scale });
        const page = await context.newPage();
        await page.goto(url);
        await page.waitForFunction(() => performance.getEntriesByName("runes title shown").length > 0);
        const times = await page.evaluate(async () => {
            const result = [];
            for (let key = 0; key < 9; ++key) {
                const start = performance.now();
                window.dispatchEvent(new KeyboardEvent("keydown", { key: "x" }));  // menu <-> invalid page
                await new Promise((resolve) => setTimeout(resolve, 0));
                result.push(performance.now() - start);
                await new Promise((resolve) => setTimeout(resolve, 50));
            }
            return result;
        });
        report_times(`key to page drawn at ${width * scale} x ${height * scale} device pixels, ${times.length} keys:`, times, "key ");
        await context.close();
    }
}

async function report_idle_cpu(browser, url) {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    await page.goto(url);
    await page.waitForFunction(() => performance.getEntriesByName("runes title shown").length > 0);
    await page.waitForTimeout(1000);  // let the first paint and compilation settle
    const session = await page.context().newCDPSession(page);
    await session.send("Performance.enable");
    const metric = async (name) =>
        (await session.send("Performance.getMetrics")).metrics.find((m) => m.name === name).value;
    const [task_before, script_before, cpu_before] =
        [await metric("TaskDuration"), await metric("ScriptDuration"), browser_cpu_seconds()];
    await page.waitForTimeout(k_idle_seconds * 1000);
    const task = (await metric("TaskDuration")) - task_before;
    const script = (await metric("ScriptDuration")) - script_before;
    const cpu = browser_cpu_seconds() - cpu_before;
    const percent = (seconds) => `${((100 * seconds) / k_idle_seconds).toFixed(2)} %`;
    console.log(`idle  page main thread over ${k_idle_seconds} s waiting for a key: tasks ` +
                `${(task * 1000).toFixed(1)} ms (${percent(task)}), script ${(script * 1000).toFixed(1)} ms`);
    console.log(`idle  all browser processes over the same ${k_idle_seconds} s: ` +
                `${cpu.toFixed(2)} s CPU (${percent(cpu)} of one core)`);
    await page.close();
}

// Lighthouse's scores with its phone and desktop settings (a slow network and processor
// simulated), each category and the audits under its pass mark (0.9) with what they found. They
// move with the machine's load: a figure to watch, not a test.
async function report_lighthouse(chromium, url) {
    const { default: lighthouse } = await import("lighthouse");
    const { default: desktop } = await import("lighthouse/core/config/desktop-config.js");
    const { launch } = await import("chrome-launcher");
    const browser = await launch({
        chromePath: chromium,
        chromeFlags: ["--headless=new", "--disable-gpu", ...(process.getuid?.() === 0 ? ["--no-sandbox"] : [])],
    });
    try {
        for (const [preset, config] of [["mobile", undefined], ["desktop", desktop]]) {
            const { lhr } = await lighthouse(url, { port: browser.port, output: "json", logLevel: "error" }, config);
            const scores = Object.values(lhr.categories).map((category) => `${category.id} ${Math.round(category.score * 100)}`);
            console.log(`lighthouse  ${preset.padEnd(7)} ${scores.join(", ")}`);
            for (const warning of lhr.runWarnings) console.log(`lighthouse  ${preset.padEnd(7)} warning: ${warning}`);
            const failed = new Set(Object.values(lhr.categories).flatMap((category) => category.auditRefs)
                .map((ref) => lhr.audits[ref.id])
                .filter((audit) => audit.score !== null && audit.score < 0.9));
            for (const audit of failed) {
                console.log(`lighthouse  ${preset.padEnd(7)} failed: ${audit.id} (${audit.score})` +
                            `${audit.displayValue ? `: ${audit.displayValue}` : ""}`);
            }
        }
    } finally {
        browser.kill();
    }
}

report_sizes();
const chromium = find_chromium();
if (!chromium) {
    console.log("no chromium on PATH: load time and CPU not measured");
} else {
    const server = await start_server(k_site);
    const browser = await launch_chromium(chromium);
    try {
        await report_load_times(browser, server.url);
        await report_return_times(chromium, server.url);
        await report_key_to_page(browser, server.url);
        await report_idle_cpu(browser, server.url);
        await report_lighthouse(chromium, server.url);
    } finally {
        await browser.close();
        await server.close();
    }
}
