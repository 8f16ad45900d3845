// A static file server on localhost for the built page, as any web host would serve it.
// Used by the browser tests and the measurements; start_server(dir, headers) -> {url, requests,
// close()}, where requests lists the paths asked for so far and headers go with every file.
import { createReadStream, readdirSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, normalize } from "node:path";

const k_types = new Map([
    [".html", "text/html; charset=utf-8"],
    [".css", "text/css; charset=utf-8"],
    [".js", "text/javascript; charset=utf-8"],
    [".wasm", "application/wasm"],
    [".webmanifest", "application/manifest+json"],
    [".png", "image/png"],
    [".txt", "text/plain; charset=utf-8"],
]);

// The site's files, those in its folders too, as paths from the site.
export function site_files(root, folder = "") {
    return readdirSync(join(root, folder), { withFileTypes: true }).flatMap((entry) =>
        entry.isDirectory() ? site_files(root, join(folder, entry.name)) : [join(folder, entry.name)]).sort();
}

export function start_server(root, headers = {}) {
    const requests = [];
    const server = createServer((request, response) => {
        const path = normalize(decodeURIComponent(new URL(request.url, "http://localhost").pathname));
        requests.push(path);
        const file = join(root, path.endsWith("/") ? `${path}index.html` : path);
        let found = false;
        try {
            found = !path.includes("..") && statSync(file).isFile();
        } catch {
            found = false;
        }
        if (!found) {
            response.writeHead(404, { "Content-Type": "text/plain; charset=utf-8" }).end("Not found\n");
            return;
        }
        response.writeHead(200, { "Content-Type": k_types.get(extname(file)) ?? "application/octet-stream", ...headers });
        createReadStream(file).pipe(response);
    });
    return new Promise((resolve) => {
        server.listen(0, "127.0.0.1", () => {
            resolve({
                url: `http://127.0.0.1:${server.address().port}/`,
                requests,
                close: () => new Promise((done) => server.close(done)),
            });
        });
    });
}
