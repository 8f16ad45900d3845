// The scripted platform: keys from a script, the run's clock, a picture of the screen at every
// key wait. Built by shell/run for --headless; also what the end-to-end tests drive.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "display/clock.hpp"
#include "display/picture_scaler.hpp"
#include "display/platform.hpp"
#include "platform/headless/snapshot_folder.hpp"
#include "text/key_script.hpp"

namespace runes {

// Snapshots as a window of that size shows the screen, rather than the screen's own 640 x 350.
struct SnapshotPicture {
    Size size;
    PixelShape shape = PixelShape::tall;
};

class HeadlessPlatform final : public Platform {
public:
    // Without a folder no pictures are written.
    HeadlessPlatform(std::unique_ptr<KeySource> keys, Clock clock,
                     std::unique_ptr<SnapshotFolder> snapshots = nullptr,
                     std::optional<SnapshotPicture> picture = std::nullopt);
    HeadlessPlatform(std::vector<unsigned char> keys, Clock clock,
                     std::unique_ptr<SnapshotFolder> snapshots = nullptr);

    void enter_graphics() override {}
    void present(Screen const& screen) override;
    // A mistake found in a script read live ends the run as a usage error (status 2).
    unsigned char next_key() override;
    TimeOfDay time_of_day() override { return m_clock.now(); }

    std::size_t waits() const { return m_waits; }

private:
    void widen_earlier_names(int digits);

    std::unique_ptr<KeySource> m_keys;
    Clock m_clock;
    std::unique_ptr<SnapshotFolder> m_snapshots;
    int m_digits;
    std::size_t m_waits = 0;
    std::optional<PictureScaler> m_scaler;
    std::vector<std::uint32_t> m_picture;
};

}  // namespace runes
