// Measures the built page: its files' size compressed (gzip -9), the time from load to the title
// page shown (first visit, then reloaded from the service worker online and offline), and the CPU
// the page and the whole browser use while the game waits for a key. Run by `make web-measure`;
// one line per figure.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";

import { find_chromium, launch_chromium } from "./browser.mjs";
import { start_server } from "./static_server.mjs";

const k_site = process.env.RUNES_WEB_SITE ?? fileURLToPath(new URL("../../build-web/site", import.meta.url));
const k_loads = 5;
const k_idle_seconds = 30;
const k_ticks_per_second = 100;  // USER_HZ of /proc/PID/stat on Linux

// The site's files, those in its folders too, as paths from the site.
function site_files(dir = "") {
    return readdirSync(join(k_site, dir), { withFileTypes: true }).flatMap((entry) =>
        entry.isDirectory() ? site_files(join(dir, entry.name)) : [join(dir, entry.name)]).sort();
}

function report_sizes() {
    let raw = 0;
    let compressed = 0;
    for (const name of site_files()) {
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

// Milliseconds from the start of the page's navigation to the title page drawn.
async function title_shown_ms(page) {
    await page.waitForFunction(() => performance.getEntriesByName("runes title shown").length > 0);
    return page.evaluate(() => performance.getEntriesByName("runes title shown")[0].startTime);
}

function report_times(what, times, label = "load") {
    times.sort((a, b) => a - b);
    console.log(`${label}  ${what} ${times.map((t) => t.toFixed(0)).join(", ")} ms ` +
                `(median ${times[Math.floor(times.length / 2)].toFixed(0)} ms)`);
}

// Each load in a fresh context: nothing cached, no service worker yet.
async function report_load_times(browser, url) {
    const times = [];
    for (let load = 0; load < k_loads; ++load) {
        const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
        const page = await context.newPage();
        await page.goto(url, { waitUntil: "commit" });
        times.push(await title_shown_ms(page));
        await context.close();
    }
    report_times(`title page shown, first visit over localhost, ${k_loads} loads:`, times);
}

// One visit online for the service worker to keep the files, then reloads from it, with the
// network there (the page asks whether there is a newer build) and with none.
async function report_reload_times(browser, url) {
    for (const offline of [false, true]) {
        const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
        const page = await context.newPage();
        await page.goto(url);
        await title_shown_ms(page);
        await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
        // As a later visit finds it: chromium holds back a worker's first update check for a
        // second or two after it has installed.
        await page.waitForTimeout(3000);
        await context.setOffline(offline);
        const times = [];
        for (let load = 0; load < k_loads; ++load) {
            await page.reload({ waitUntil: "commit" });
            times.push(await title_shown_ms(page));
        }
        report_times(`title page shown, reloaded ${offline ? "offline" : "online"} from the service worker, ${k_loads} loads:`, times);
        await context.close();
    }
}

// From a key press to the next page drawn on the canvas (the game's drawing, the scaling to the
// canvas' device pixels, the screen's text), at a window of 1280 x 800 and a 4K one.
async function report_key_to_page(browser, url) {
    for (const [width, height, scale] of [[1280, 800, 1], [1920, 1080, 2]]) {
        const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: scale });
        const page = await context.newPage();
        await page.goto(url);
        await title_shown_ms(page);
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

report_sizes();
const chromium = find_chromium();
if (!chromium) {
    console.log("no chromium on PATH: load time and CPU not measured");
} else {
    const server = await start_server(k_site);
    const browser = await launch_chromium(chromium);
    try {
        await report_load_times(browser, server.url);
        await report_reload_times(browser, server.url);
        await report_key_to_page(browser, server.url);
        await report_idle_cpu(browser, server.url);
    } finally {
        await browser.close();
        await server.close();
    }
}
