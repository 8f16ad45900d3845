// Starts the chromium found on PATH (or named by RUNES_CHROMIUM) through playwright-core, headless
// unless asked, with nothing reaching out to the network. Used by the browser tests and the
// measurements.
import { accessSync, constants } from "node:fs";
import { delimiter, join } from "node:path";

// The full path of the browser, or null when there is none.
export function find_chromium() {
    if (process.env.RUNES_CHROMIUM) return process.env.RUNES_CHROMIUM;
    for (const dir of (process.env.PATH ?? "").split(delimiter)) {
        for (const name of ["chromium", "chromium-browser"]) {
            try {
                accessSync(join(dir, name), constants.X_OK);
                return join(dir, name);
            } catch {
                // not in this folder
            }
        }
    }
    return null;
}

// options: {headless: false, env} for a browser window on the X display that env names; args:
// more of chromium's switches.
export async function launch_chromium(executable_path, options = {}) {
    const { chromium } = await import("playwright-core");
    const as_root = process.getuid?.() === 0;
    return chromium.launch({
        executablePath: executable_path,
        headless: options.headless ?? true,
        env: options.env,
        // Chromium will not start as root inside its sandbox; everyone else keeps it.
        chromiumSandbox: !as_root,
        args: [
            "--disable-gpu",
            "--disable-quic",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--no-first-run",
            ...(options.args ?? []),
        ],
    });
}
