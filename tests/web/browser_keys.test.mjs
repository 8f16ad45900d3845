// Which keys the page takes from the browser, with key events as the browser itself receives
// them: through chromium's input pipeline (CDP), and from the X server in a browser window on
// Xvfb (xdotool). The browser's own keys stay the browser's while playing, and every key is
// the browser's again once the game has stopped. Skips without a chromium (or Xvfb, xdotool).
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { describe, test } from "node:test";

import {
    k_clock, k_missing, open_page, required_in_ci, screen_text, title_shown, use_browser,
} from "./harness.mjs";

// Playwright's names for key presses -> whether the game takes them.
const k_presses = [
    ["Space", true], ["Tab", true], ["Backspace", true], ["Enter", true], ["Escape", true],
    ["ArrowDown", true], ["F1", true], ["Alt+g", true], ["Control+a", true], ["Control+i", true],
    ["F5", false], ["Shift+F5", false], ["Control+r", false], ["F6", false], ["Control+l", false],
    ["Alt+d", false], ["F11", false], ["F12", false], ["Control+Shift+I", false], ["Control+f", false],
    ["Control+p", false], ["Alt+ArrowLeft", false], ["Alt+ArrowRight", false],
    ["Control+d", false], ["Control+h", false], ["Control+j", false], ["Control+u", false],
    ["Control+o", false], ["Control+k", false], ["Control+e", false], ["Control+Shift+Delete", false],
    ["Control+Shift+B", false], ["Control+Shift+O", false], ["Control+b", true], ["Control+Shift+D", true],
    ["Control+s", true],  // the page's own: it saves the picture
];

// Presses each key and tells for each whether the page took it (prevented the browser's own
// action). The test's listener runs after the page's and then holds the browser back itself,
// so that F5 or Alt+Left do not take the test's page away.
async function taken(page) {
    await page.evaluate(() => {
        window.taken = [];
        window.addEventListener("keydown", (event) => {
            if (["Shift", "Control", "Alt"].includes(event.key)) return;
            window.taken.push(event.defaultPrevented);
            event.preventDefault();
        });
    });
    for (const [press] of k_presses) await page.keyboard.press(press);
    return page.evaluate(() => window.taken);
}

describe("the browser's keys, as chromium delivers them", { skip: k_missing ?? false }, () => {
    const site = use_browser();

    test("while playing, the browser's own keys stay the browser's and the others go to the game", async () => {
        const { context, page } = await open_page(site, `clock=${k_clock}`);
        await title_shown(page);
        assert.deepEqual(await taken(page), k_presses.map(([, game]) => game));
        await context.close();
    });

    for (const [what, query, keys] of [
        ["a fault", "clock=25:00", ""],
        ["the game's end", `clock=${k_clock}`, "  7 "],
    ]) {
        test(`after ${what}, every key is the browser's`, async () => {
            const { context, page } = await open_page(site, query);
            for (const key of keys) await page.keyboard.press(key === " " ? "Space" : key);
            await page.waitForSelector("#line:not([hidden])");
            assert.deepEqual(await taken(page), k_presses.map(() => false));
            await context.close();
        });
    }
});

// A private X server for the browser window, gone with the test.
async function start_xvfb() {
    // -terminate: it also ends when the browser, its last client, has gone.
    const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-terminate"],
                       { stdio: ["ignore", "ignore", "ignore", "pipe"] });
    const display = await new Promise((resolve, reject) => {
        let text = "";
        xvfb.stdio[3].on("data", (chunk) => {
            text += chunk;
            if (text.includes("\n")) resolve(`:${text.trim()}`);
        });
        xvfb.on("exit", () => reject(new Error("Xvfb did not start")));
    });
    return { display, stop: () => xvfb.kill("SIGKILL") };
}

function has(tool) {
    return spawnSync("sh", ["-c", `command -v ${tool}`]).status === 0;
}

const k_no_x = k_missing ?? required_in_ci(!has("Xvfb") ? "no Xvfb (apt-get install xvfb)"
    : !has("xdotool") ? "no xdotool (apt-get install xdotool)" : null);

describe("the browser's keys, from the X server", { skip: k_no_x ?? false }, () => {
    let xvfb = null;
    const site = use_browser({
        async launch() {
            xvfb = await start_xvfb();
            return { headless: false, env: { ...process.env, DISPLAY: xvfb.display } };
        },
        stop: () => xvfb?.stop(),
    });

    const xdotool = (...args) => {
        const run = spawnSync("xdotool", args, { env: { ...process.env, DISPLAY: xvfb.display }, timeout: 10000 });
        assert.equal(run.status, 0, `xdotool ${args.join(" ")}: ${run.stderr}`);
        return run.stdout.toString().trim();
    };

    // Focuses the page's window and types one key through the X server, as a keyboard would.
    const type = (key) => {
        const window = xdotool("search", "--onlyvisible", "--class", "chromium").split("\n").at(-1);
        xdotool("windowfocus", "--sync", window);
        xdotool("key", "--clearmodifiers", key);
    };

    test("Space plays; F5 and Ctrl+R reload the page while playing and after a fault", async () => {
        const { context, page } = await open_page(site, `clock=${k_clock}`, { viewport: { width: 800, height: 600 } });
        await title_shown(page);
        type("space");
        await page.waitForFunction(() => document.getElementById("screen-text").textContent.includes("24 Runes"));
        for (const [key, query] of [["F5", `clock=${k_clock}`], ["ctrl+r", `clock=${k_clock}`], ["F5", "clock=25:00"]]) {
            await page.goto(site.url(query));
            await page.waitForFunction(() => document.getElementById("line").hidden || !document.getElementById("line").textContent.includes("loading"));
            await page.evaluate(() => { window.before_reload = true; });
            const reloaded = page.waitForEvent("load", { timeout: 5000 });
            type(key);
            await reloaded;
            assert.equal(await page.evaluate(() => window.before_reload), undefined, `${key} reloads (${query})`);
        }
        await context.close();
    });
});
