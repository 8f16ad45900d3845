// The browser platform: the picture goes to the page's canvas, keys come from the page's key
// queue, the clock from the browser. Built only by em++; shell/main builds one for the page.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "display/screen.hpp"
#include "platform/platform.hpp"

namespace runes {

class WebPlatform final : public Platform {
public:
    // A fixed clock is for tests of the page, which ask for one in its address.
    explicit WebPlatform(std::optional<TimeOfDay> fixed_clock) : m_fixed_clock(fixed_clock) {}
    WebPlatform(WebPlatform const&) = delete;
    WebPlatform& operator=(WebPlatform const&) = delete;
    ~WebPlatform() override;  // the page says the game has ended

    void enter_graphics() override;
    void present(Screen const& screen) override;
    unsigned char next_key() override;  // yields to the browser until a key comes
    TimeOfDay time_of_day() override;

private:
    std::optional<TimeOfDay> m_fixed_clock;
    std::vector<std::uint8_t> m_rgb = std::vector<std::uint8_t>(k_rgb_frame_bytes);
};

// The clock the page's address asks for (?clock=HH:MM:SS.hh): nullopt when there is none.
// When it is malformed the page shows why and `valid` turns false.
struct PageClock {
    std::optional<TimeOfDay> fixed;
    bool valid = true;
};
PageClock page_clock();

}  // namespace runes
