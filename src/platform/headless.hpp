// The scripted platform: keys from a script, a fixed or real clock, a PNG of the screen at
// every key wait. Built by shell/main for --headless; also what the end-to-end tests drive.
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/clock.hpp"
#include "display/platform.hpp"

namespace runes {

class HeadlessPlatform final : public Platform {
public:
    // Creates the snapshot folder if one is given; throws PlatformExit (status 1) if it cannot.
    HeadlessPlatform(std::vector<unsigned char> keys, Clock clock,
                     std::optional<std::filesystem::path> snapshot_dir = std::nullopt);

    void enter_graphics() override {}
    void present(Screen const& screen) override;
    unsigned char next_key() override;
    TimeOfDay time_of_day() override { return m_clock.now(); }

    std::size_t waits() const { return m_waits; }

private:
    std::deque<unsigned char> m_keys;
    Clock m_clock;
    std::optional<std::filesystem::path> m_snapshot_dir;
    std::size_t m_waits = 0;
};

}  // namespace runes
