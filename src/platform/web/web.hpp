// The browser platform: the picture goes to the page's canvas, scaled here as the window scales
// it; keys come from the page's key queue, the clock from the browser. Built only by em++;
// the page's entry file builds one.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "display/clock.hpp"
#include "display/picture_layout.hpp"
#include "display/picture_scaler.hpp"
#include "display/platform.hpp"
#include "display/screen.hpp"

namespace runes {

// What the page reads back after asking for the picture: the RGBA bytes of the whole output,
// row by row, and where the picture lies in it. Laid out as five 32-bit words for page.js.
struct PagePicture {
    std::uint8_t const* pixels;
    Rect place;
};

class WebPlatform final : public Platform {
public:
    explicit WebPlatform(Clock clock) : m_clock(clock) {}
    WebPlatform(WebPlatform const&) = delete;
    WebPlatform& operator=(WebPlatform const&) = delete;
    ~WebPlatform() override;  // the page says the game has ended

    void enter_graphics() override;
    void present(Screen const& screen) override;
    unsigned char next_key() override;  // yields to the browser until a key comes
    TimeOfDay time_of_day() override { return m_clock.now(); }

    // The last presented screen as a window of that size shows it. The page asks at every
    // present and whenever its canvas changes size, also while the game waits for a key; the
    // pixels stay valid until the next call.
    PagePicture const& picture(Size output, PixelShape shape);

private:
    Clock m_clock;
    Screen m_screen;  // the last one presented
    std::optional<PictureScaler> m_scaler;
    PixelShape m_shape = PixelShape::tall;
    std::vector<std::uint32_t> m_pixels;
    PagePicture m_picture{};
};

// The clock the page's address asks for: fixed by ?clock=HH:MM:SS.hh, else the browser's local
// time. nullopt when the address's clock is malformed; the page then shows why.
std::optional<Clock> page_clock();

}  // namespace runes
