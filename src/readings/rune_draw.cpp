// The rune draw: rounding the clock to a seed, the generator's two steps and the scaling to 1-24.
#include "readings/rune_draw.hpp"

#include <cmath>
#include <cstring>

namespace runes {

namespace {

constexpr double k_state_range = 16777216.0;  // 2^24

void append_two_digits(std::string& text, int value) {
    text += static_cast<char>('0' + value / 10 % 10);
    text += static_cast<char>('0' + value % 10);
}

}  // namespace

void RuneGenerator::reseed_generator(double seed_number) {
    // memcpy, not std::bit_cast: the browser build's library does not have it yet.
    std::uint64_t bits = 0;
    static_assert(sizeof bits == sizeof seed_number);
    std::memcpy(&bits, &seed_number, sizeof bits);
    auto const w3 = static_cast<std::uint32_t>(bits >> 48) & 0xFFFF;
    auto const w2 = static_cast<std::uint32_t>(bits >> 32) & 0xFFFF;
    m_state = ((w3 ^ w2) << 8) | (m_state & 0xFF);
}

float RuneGenerator::next_random() {
    // The product needs 48 bits; only the low 24 are kept.
    std::uint64_t const product = std::uint64_t{m_state} * k_multiplier + k_increment;
    m_state = static_cast<std::uint32_t>(product & k_state_mask);
    return static_cast<float>(m_state / k_state_range);
}

std::string rounded_time_text(TimeOfDay time) {
    int seconds = time.seconds + (time.hundredths >= 50 ? 1 : 0);
    int minutes = time.minutes;
    int hours = time.hours;
    if (seconds == 60) {
        seconds = 0;
        ++minutes;
    }
    if (minutes == 60) {
        minutes = 0;
        ++hours;
    }
    std::string text;
    append_two_digits(text, hours);
    text += ':';
    append_two_digits(text, minutes);
    text += ':';
    append_two_digits(text, seconds);
    return text;
}

int seed_number_from(TimeOfDay time) {
    std::string const text = rounded_time_text(time);
    return (text[6] - '0') * 10 + (text[7] - '0');
}

int scale_to_rune_number(float random_value) {
    return static_cast<int>(std::floor(static_cast<double>(random_value) * 24.0 + 1.0));
}

int RuneDraw::draw_rune_number(TimeOfDay time) {
    int const seed_number = seed_number_from(time);
    m_generator.reseed_generator(static_cast<double>(seed_number));
    m_current_rune_number = scale_to_rune_number(m_generator.next_random());
    return m_current_rune_number;
}

}  // namespace runes
