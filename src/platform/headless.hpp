// The scripted platform: keys from a script, a fixed or real clock, a PNG of the screen at
// every key wait. Built by shell/main for --headless; also what the end-to-end tests drive.
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <optional>
#include <vector>

#include "display/picture_scaler.hpp"
#include "display/platform.hpp"
#include "platform/clock.hpp"

namespace runes {

// Snapshots as a window of that size shows the screen, rather than the screen's own 640 x 350.
struct SnapshotPicture {
    Size size;
    PixelShape shape = PixelShape::tall;
};

class HeadlessPlatform final : public Platform {
public:
    // Creates the snapshot folder if one is given; throws PlatformExit (status 1) if it cannot.
    HeadlessPlatform(std::vector<unsigned char> keys, Clock clock,
                     std::optional<std::filesystem::path> snapshot_dir = std::nullopt,
                     std::optional<SnapshotPicture> picture = std::nullopt);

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
    std::optional<PictureScaler> m_scaler;
    std::vector<std::uint32_t> m_picture;
};

}  // namespace runes
