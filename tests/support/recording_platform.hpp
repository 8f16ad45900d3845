// A platform for tests: keys from a list, a fixed clock, and a copy of the screen at every wait.
#pragma once

#include <deque>
#include <string_view>
#include <vector>

#include "display/screen.hpp"
#include "display/platform.hpp"

namespace runes::testing {

class RecordingPlatform final : public Platform {
public:
    explicit RecordingPlatform(std::string_view keys = {}, TimeOfDay clock = {12, 0, 30, 0})
        : m_keys(keys.begin(), keys.end()), m_clock(clock) {}

    void enter_graphics() override { ++m_graphics_entered; }
    void present(Screen const& screen) override { m_frames.push_back(screen); }
    unsigned char next_key() override;
    TimeOfDay time_of_day() override { return m_clock; }

    void add_keys(std::string_view keys) { m_keys.insert(m_keys.end(), keys.begin(), keys.end()); }
    void add_key(unsigned char code) { m_keys.push_back(code); }
    void set_clock(TimeOfDay clock) { m_clock = clock; }

    // The screen as it was presented at each key wait, in order.
    std::vector<Screen> const& frames() const { return m_frames; }
    int graphics_entered() const { return m_graphics_entered; }
    std::size_t keys_left() const { return m_keys.size(); }

private:
    std::deque<unsigned char> m_keys;
    TimeOfDay m_clock;
    std::vector<Screen> m_frames;
    int m_graphics_entered = 0;
};

// The status a RecordingPlatform ends the game with when its keys have run out.
inline constexpr int k_keys_ran_out = exit_code(ExitStatus::script_ended);

}  // namespace runes::testing
