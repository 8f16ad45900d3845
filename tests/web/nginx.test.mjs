// The page served by a real web server, Debian's nginx, through the settings of
// data/web/nginx.conf (docs/serving.md, "The page"): the types, caching and compression its files
// need, a whole game played from it on 127.0.0.1, and a start again with no network. Skips
// without nginx or a chromium.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { chmodSync, cpSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { launch_chromium } from "./browser.mjs";
import {
    k_chromium, k_clock, k_missing, k_root, k_site, open_page, play_whole_game,
    start_offline_to_the_menu,
} from "./harness.mjs";

const k_nginx = process.env.RUNES_NGINX ?? "/usr/sbin/nginx";
const k_settings = join(k_root, "data/web/nginx.conf");
const k_skip = k_missing ?? (existsSync(k_nginx) ? null : `no ${k_nginx} (apt-get install nginx-light)`);

// A port of 127.0.0.1 that nobody listens on just now.
function free_port() {
    return new Promise((resolve, reject) => {
        const probe = createServer().once("error", reject);
        probe.listen(0, "127.0.0.1", () => {
            const { port } = probe.address();
            probe.close(() => resolve(port));
        });
    });
}

// The least nginx around a server block as docs/serving.md writes it: the site's folder as its
// root and the page's settings included, everything else of the server's own in PREFIX. Started
// by root, its workers stay root too: a test system's own root folder may be closed to nobody.
function main_configuration(prefix, port, site) {
    const temporary = ["client_body", "proxy", "fastcgi", "uwsgi", "scgi"]
        .map((kind) => `    ${kind}_temp_path ${join(prefix, kind)};`).join("\n");
    const workers = process.getuid?.() === 0 ? "user root root;\n" : "";
    return `${workers}pid ${join(prefix, "nginx.pid")};
error_log ${join(prefix, "error.log")};
events { worker_connections 64; }
http {
    include /etc/nginx/mime.types;
    default_type application/octet-stream;
    access_log ${join(prefix, "access.log")};
${temporary}
    server {
        listen 127.0.0.1:${port};
        root ${site};
        include ${k_settings};
    }
}
`;
}

// Waits until nginx answers, or says why it did not start.
async function answered(url, server, prefix) {
    for (let tries = 0; tries < 100; ++tries) {
        if (server.exitCode !== null) break;
        try {
            await fetch(url);
            return;
        } catch {
            await new Promise((resolve) => setTimeout(resolve, 50));
        }
    }
    const log = existsSync(join(prefix, "error.log")) ? readFileSync(join(prefix, "error.log"), "utf8") : "";
    throw new Error(`nginx did not answer at ${url}: ${log}`);
}

// nginx serving a copy of the site; {url, access_log(), close()}.
async function start_nginx() {
    const prefix = mkdtempSync(join(tmpdir(), "runes-nginx-"));
    const site = join(prefix, "site");
    cpSync(k_site, site, { recursive: true });
    chmodSync(prefix, 0o755);
    const port = await free_port();
    writeFileSync(join(prefix, "nginx.conf"), main_configuration(prefix, port, site));
    const server = spawn(k_nginx, ["-p", prefix, "-c", join(prefix, "nginx.conf"), "-e", join(prefix, "error.log"),
                                   "-g", "daemon off;"], { stdio: "ignore" });
    const url = `http://127.0.0.1:${port}/`;
    try {
        await answered(url, server, prefix);
    } catch (error) {
        server.kill();
        rmSync(prefix, { recursive: true, force: true });
        throw error;
    }
    return {
        url,
        access_log: () => readFileSync(join(prefix, "access.log"), "utf8"),
        close: async () => {
            const ended = new Promise((resolve) => server.once("exit", resolve));
            server.kill("SIGQUIT");
            await ended;
            rmSync(prefix, { recursive: true, force: true });
        },
    };
}

describe("the page served by nginx", { skip: k_skip ?? false }, () => {
    const site = { server: null, browser: null };
    before(async () => {
        site.server = await start_nginx();
        site.browser = await launch_chromium(k_chromium);
    });
    after(async () => {
        await site.browser?.close();
        await site.server?.close();
    });
    site.url = (query = "") => `${site.server.url}${query ? `?${query}` : ""}`;

    test("gives each file the type, caching and compression that the page needs", async () => {
        // The large files compressed; the small ones may go as they are, and the picture does.
        const expected = [
            ["", "text/html", "gzip"],
            ["runes.wasm", "application/wasm", "gzip"],
            ["runes.js", "application/javascript", "gzip"],
            ["sw.js", "application/javascript"],
            ["manifest.webmanifest", "application/manifest+json"],
            ["icons/runes-192.png", "image/png", null],
        ];
        for (const [file, type, encoding] of expected) {
            const response = await fetch(new URL(file, site.url()), { headers: { "Accept-Encoding": "gzip" } });
            assert.equal(response.status, 200, file);
            assert.equal(response.headers.get("content-type").split(";")[0], type, file);
            assert.equal(response.headers.get("cache-control"), "no-cache", file);
            if (encoding !== undefined) assert.equal(response.headers.get("content-encoding"), encoding, file);
            // Asked again as a browser does for a file it keeps: not sent again while unchanged.
            const again = await fetch(new URL(file, site.url()), {
                headers: { "If-None-Match": response.headers.get("etag") },
            });
            assert.equal(again.status, 304, `${file} asked again`);
        }
        assert.equal((await fetch(new URL("missing.js", site.url()))).status, 404);
    });

    test("plays a whole game from it, and after that visit starts again with no network", async () => {
        const { context, page, errors } = await open_page(site, `clock=${k_clock}&square`);
        await play_whole_game(page);
        // The first visit's worker has kept the build.
        await page.evaluate(() => navigator.serviceWorker.ready);
        assert.match(site.server.access_log(), /"GET \/runes\.wasm HTTP\/1\.1" 200 /, "nginx served the game");

        await start_offline_to_the_menu(context, page);
        assert.deepEqual(errors, []);
        await context.close();
    });
});
