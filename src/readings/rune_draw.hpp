// The clock-seeded draw of a rune number 1-24: a 24-bit generator re-seeded before every rune.
// The Program owns one RuneDraw for the whole run and hands it to each reading.
#pragma once

#include <cstdint>
#include <string>

#include "display/console.hpp"

namespace runes {

// One 24-bit linear congruential generator; its low byte runs on across re-seeds.
class RuneGenerator {
public:
    static constexpr std::uint32_t k_start_state = 0x050000;
    static constexpr std::uint32_t k_multiplier = 0xFD43FD;
    static constexpr std::uint32_t k_increment = 0xC39EC3;

    explicit RuneGenerator(std::uint32_t state = k_start_state) : m_state(state & k_state_mask) {}

    // Bits 8-23 become the top two 16-bit words of the seed's double XORed; bits 0-7 stay.
    void reseed_generator(double seed_number);
    // Steps the state once; the new state over 2^24, exact in single precision.
    float next_random();

    std::uint32_t state() const { return m_state; }

private:
    static constexpr std::uint32_t k_state_mask = 0xFFFFFF;
    std::uint32_t m_state;
};

// The time rounded to the nearest second, as "HH:MM:SS" (60 seconds carry into the minutes).
std::string rounded_time_text(TimeOfDay time);

// The seconds of the rounded time, 0-59: all of the clock that reaches the generator.
int seed_number_from(TimeOfDay time);

// floor(random value * 24 + 1), formed exactly: single precision would round nine states up.
int scale_to_rune_number(float random_value);

// The generator and the current rune number of one run of the program.
class RuneDraw {
public:
    // Reads the clock, re-seeds, steps once and stores the result as the current rune number.
    int draw_rune_number(Console& console) { return draw_rune_number(console.read_time_of_day()); }
    // The same draw from a time already read: `runes cast` reads the clock without a console.
    int draw_rune_number(TimeOfDay time);

    int current_rune_number() const { return m_current_rune_number; }
    RuneGenerator const& generator() const { return m_generator; }

private:
    RuneGenerator m_generator;
    int m_current_rune_number = 0;  // 0 until the first draw; nothing reads it before
};

}  // namespace runes
