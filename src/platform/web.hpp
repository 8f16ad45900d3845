// The browser platform: the picture goes to the page's canvas, keys come from the page's key
// queue, the clock from the browser. Built only by em++; shell/main builds one for the page.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "display/screen.hpp"
#include "display/platform.hpp"
#include "platform/clock.hpp"

namespace runes {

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

private:
    Clock m_clock;
    std::vector<std::uint8_t> m_rgb = std::vector<std::uint8_t>(k_rgb_frame_bytes);
};

// The clock the page's address asks for: fixed by ?clock=HH:MM:SS.hh, else the browser's local
// time. nullopt when the address's clock is malformed; the page then shows why.
std::optional<Clock> page_clock();

}  // namespace runes
