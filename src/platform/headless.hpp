// The scripted platform: keys from a script, a fixed or real clock, a PNG of the screen at
// every key wait. Built by shell/main for --headless; also what the end-to-end tests drive.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/picture_scaler.hpp"
#include "display/platform.hpp"
#include "platform/clock.hpp"
#include "platform/key_script.hpp"

namespace runes {

// Snapshots as a window of that size shows the screen, rather than the screen's own 640 x 350.
struct SnapshotPicture {
    Size size;
    PixelShape shape = PixelShape::tall;
};

class HeadlessPlatform final : public Platform {
public:
    // Creates the snapshot folder if one is given, and removes from it the numbered pictures of
    // an earlier run; throws PlatformExit (status 1) if it cannot.
    HeadlessPlatform(std::unique_ptr<KeySource> keys, Clock clock,
                     std::optional<std::filesystem::path> snapshot_dir = std::nullopt,
                     std::optional<SnapshotPicture> picture = std::nullopt);
    HeadlessPlatform(std::vector<unsigned char> keys, Clock clock,
                     std::optional<std::filesystem::path> snapshot_dir = std::nullopt);

    void enter_graphics() override {}
    void present(Screen const& screen) override;
    // A mistake found in a script read live ends the run as a usage error (status 2).
    unsigned char next_key() override;
    TimeOfDay time_of_day() override { return m_clock.now(); }

    std::size_t waits() const { return m_waits; }

private:
    void remove_earlier_pictures() const;
    void widen_earlier_names(int digits);

    std::unique_ptr<KeySource> m_keys;
    Clock m_clock;
    std::optional<std::filesystem::path> m_snapshot_dir;
    int m_digits;
    std::size_t m_waits = 0;
    std::optional<PictureScaler> m_scaler;
    std::vector<std::uint32_t> m_picture;
};

// Snapshot `number` with `digits` digits: snapshot_name(1, 4) is "0001.png".
std::string snapshot_name(std::size_t number, int digits);

// Digits enough for every wait of a script of at most `most_keys` keys, so that the names sort
// as the numbers do; four at least, and four to start with when the length is unknown.
int snapshot_digits(std::optional<std::size_t> most_keys);

// Whether snapshot_name writes this file name, at any number of digits.
bool is_snapshot_name(std::string_view file_name);

}  // namespace runes
