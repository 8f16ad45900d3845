// Saves the picture on the screen as a PNG: through the device's share sheet where the browser
// can share files (phones, tablets), else as a download. Called by page.js for Ctrl+S, a long
// press and the Save key, while the gesture still counts as the user's.

// "rune-orvex-2024-05-01-123456.png", by the local time it was saved.
function file_name(now) {
    const two = (n) => String(n).padStart(2, "0");
    return `rune-orvex-${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}-` +
        `${two(now.getHours())}${two(now.getMinutes())}${two(now.getSeconds())}.png`;
}

// Encoded at once, not through a promise, so the share still runs inside the user's gesture.
function png_file(canvas, name) {
    const base64 = canvas.toDataURL("image/png").split(",")[1];
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    return new File([bytes], name, { type: "image/png" });
}

function download(file) {
    const url = URL.createObjectURL(file);
    const link = document.createElement("a");
    link.href = url;
    link.download = file.name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

// canvas: the picture at the size to save. Resolves to "shared", "downloaded" or "cancelled".
export async function save_picture(canvas) {
    const file = png_file(canvas, file_name(new Date()));
    if (navigator.canShare?.({ files: [file] })) {
        try {
            await navigator.share({ files: [file], title: "Rune Orvex" });
            return "shared";
        } catch (error) {
            if (error.name === "AbortError") return "cancelled";
            // Sharing refused for another reason: the download still keeps the picture.
        }
    }
    download(file);
    return "downloaded";
}
