// The browser platform over the page's script (web/page.js), which owns the canvas, the screen's
// text for screen readers, the key queue and the page's lines; these small JS functions are the
// whole bridge.
#include "platform/web.hpp"

#include <emscripten.h>

#include <string>

#include "display/cell_reader.hpp"
#include "platform/clock.hpp"
#include "platform/cp437.hpp"

namespace {

// The bodies are JavaScript, which the formatter would mangle.
// clang-format off
EM_JS(void, page_enter_graphics, (), { Module.page.enter_graphics(); });

// The text goes with the picture, one line a row, for screen readers and taps on the menu.
EM_JS(void, page_present, (std::uint8_t const* rgb, int length, char const* text), {
    Module.page.present(HEAPU8.subarray(rgb, rgb + length), UTF8ToString(text));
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
    page_enter_graphics();
}

void WebPlatform::present(Screen const& screen) {
    render_rgb(screen, m_rgb);
    std::string text;
    for (std::string const& row : read_screen_text(screen)) text += row + '\n';
    text.pop_back();
    page_present(m_rgb.data(), static_cast<int>(m_rgb.size()), text.c_str());
}

unsigned char WebPlatform::next_key() {
    for (;;) {
        int key = page_take_key();
        if (key < 0) key = page_wait_key();
        if (key < 0x80) return static_cast<unsigned char>(key);
        // The page hands on characters above ASCII as code points, as the window's text does.
        if (std::optional<unsigned char> const code =
                cp437_from_unicode(static_cast<char32_t>(key)))
            return *code;
    }
}

std::optional<Clock> page_clock() {
    char text[32] = {};
    if (page_clock_text(text, sizeof text) < 0) return Clock();
    if (std::optional<TimeOfDay> const fixed = parse_time_of_day(text)) return Clock(fixed);
    page_show_error(("runes: the page's clock must be HH:MM:SS.hh such as 12:34:56.78, not '" +
                     std::string(text) + "'")
                        .c_str());
    return std::nullopt;
}

}  // namespace runes
