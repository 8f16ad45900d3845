// The browser platform over the page's script (web/page.js), which owns the canvas, the screen's
// text for screen readers, the key queue and the page's lines; these small JS functions are the
// whole bridge.
#include "platform/web/web.hpp"

#include <emscripten.h>

#include <algorithm>
#include <string>

#include "display/cell_reader.hpp"
#include "display/screen_reading.hpp"
#include "platform/posix/system_clock.hpp"
#include "text/cp437.hpp"
#include "text/printable.hpp"
#include "text/time_text.hpp"

namespace {

static_assert(sizeof(runes::PagePicture) == 5 * 4, "page.js reads five 32-bit words");

// The bodies are JavaScript, which the formatter would mangle.
// clang-format off
// The page is handed a function that draws the picture at any size: an ImageData of the output
// over the wasm memory (read before the next call), and the picture's place in it.
EM_JS(void, page_enter_graphics, (runes::WebPlatform* platform), {
    Module.page.enter_graphics((width, height, square) => {
        const at = _runes_page_picture(platform, width, height, square ? 1 : 0) >> 2;
        return {
            image: new ImageData(new Uint8ClampedArray(HEAPU8.buffer, HEAPU32[at], width * height * 4),
                                 width, height),
            place: { x: HEAP32[at + 1], y: HEAP32[at + 2], width: HEAP32[at + 3], height: HEAP32[at + 4] },
        };
    });
});

// The page draws the picture anew; the screen's text goes with it twice: one line a row, for taps
// on the menu, and read as the text platform reads it (paragraphs joined, in reading order), for
// screen readers and the upright phone.
EM_JS(void, page_present, (char const* rows, char const* lines), {
    Module.page.present(UTF8ToString(rows), UTF8ToString(lines));
});

// -1 when no key is waiting, so a typed-ahead key costs no trip through the browser.
EM_JS(int, page_take_key, (), { return Module.page.take_key(); });

// Unwinds the game to the browser until the next key press resolves the promise.
EM_ASYNC_JS(int, page_wait_key, (), { return await Module.page.wait_key(); });

// Copies the address's clock text into `text` (up to `capacity` bytes); -1 when there is none.
EM_JS(int, page_clock_text, (char* text, int capacity), {
    const clock = Module.page.fixed_clock;
    if (clock === null) return -1;
    return stringToUTF8(clock, text, capacity);
});

EM_JS(void, page_show_error, (char const* line), { Module.page.show_error(UTF8ToString(line)); });

EM_JS(void, page_show_ended, (), { Module.page.show_ended(); });
// clang-format on

}  // namespace

namespace runes {

WebPlatform::~WebPlatform() {
    page_show_ended();
}

void WebPlatform::enter_graphics() {
    page_enter_graphics(this);
}

namespace {

std::string joined(auto const& lines) {
    std::string text;
    for (std::string const& line : lines)
        text += line + '\n';
    if (!text.empty()) text.pop_back();
    return text;
}

}  // namespace

void WebPlatform::present(Screen const& screen) {
    m_screen = screen;
    page_present(joined(read_screen_text(screen)).c_str(),
                 joined(read_screen_lines(screen)).c_str());
}

PagePicture const& WebPlatform::picture(Size output, PixelShape shape) {
    if (!m_scaler || m_scaler->output() != output || m_shape != shape) {
        m_scaler.emplace(output, shape);
        m_shape = shape;
        m_pixels.resize(static_cast<std::size_t>(output.width) * output.height);
    }
    m_scaler->draw(m_screen, m_pixels, output.width);
    // Words of 0xAARRGGBB lie in memory as B, G, R, A; the canvas wants R, G, B, A.
    for (std::uint32_t& word : m_pixels)
        word = (word & 0xFF00FF00u) | (word >> 16 & 0xFFu) | (word & 0xFFu) << 16;
    m_picture = {reinterpret_cast<std::uint8_t const*>(m_pixels.data()), m_scaler->picture()};
    return m_picture;
}

unsigned char WebPlatform::next_key() {
    int key = page_take_key();
    if (key < 0) key = page_wait_key();
    if (key < 0x80) return static_cast<unsigned char>(key);
    // The page hands on characters above ASCII as code points, as the window's text does; one
    // the game's set lacks is still a key.
    return cp437_key(static_cast<char32_t>(key));
}

std::optional<Clock> page_clock() {
    char text[32] = {};
    if (page_clock_text(text, sizeof text) < 0) return system_clock();
    if (std::optional<TimeOfDay> const fixed = parse_time_of_day(text)) return system_clock(fixed);
    // The page speaks as itself, without the command line's "runes:".
    page_show_error(
        ("the page's clock must be HH:MM:SS.hh such as 12:34:56.78, not " + quote(text)).c_str());
    return std::nullopt;
}

}  // namespace runes

// The page's way in while the game waits (see page_enter_graphics); `square` is 1 for square
// pixels. Returns the PagePicture.
extern "C" EMSCRIPTEN_KEEPALIVE runes::PagePicture const* runes_page_picture(
    runes::WebPlatform* platform, int width, int height, int square) {
    // No canvas is wider or taller than this; a hidden one measures 0.
    constexpr int k_largest = 16384;
    return &platform->picture({std::clamp(width, 1, k_largest), std::clamp(height, 1, k_largest)},
                              square != 0 ? runes::PixelShape::square : runes::PixelShape::tall);
}
