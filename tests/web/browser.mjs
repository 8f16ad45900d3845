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

// Chromium's options for playwright's launchers. options: {headless: false, env} for a browser
// window on the X display that env names; args: more of chromium's switches.
function launch_options(executable_path, options) {
    const as_root = process.getuid?.() === 0;
    return {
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
    };
}

export async function launch_chromium(executable_path, options = {}) {
    const { chromium } = await import("playwright-core");
    return chromium.launch(launch_options(executable_path, options));
}

// The browser with a profile kept in `dir`, as a player's is from one start to the next; gives
// its one context. context_options: those of a new context (viewport and the like).
export async function launch_chromium_with_profile(executable_path, dir, context_options = {}, options = {}) {
    const { chromium } = await import("playwright-core");
    return chromium.launchPersistentContext(dir, { ...launch_options(executable_path, options), ...context_options });
}
