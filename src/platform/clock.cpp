// Local date and time of day with hundredths, from the system clock.
#include "platform/clock.hpp"

#include <chrono>
#include <ctime>

namespace runes {

LocalDateTime Clock::date_and_time() const {
    auto const now = std::chrono::system_clock::now();
    std::time_t const seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    auto const since_second = now - std::chrono::system_clock::from_time_t(seconds);
    auto const hundredths =
        std::chrono::duration_cast<std::chrono::milliseconds>(since_second) / 10;
    int const h = static_cast<int>(hundredths.count());
    // Date and time come from one reading of the clock, so they cannot straddle midnight.
    CalendarDate const date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    if (m_fixed) return {date, *m_fixed};
    return {date,
            {local.tm_hour, local.tm_min, local.tm_sec < 60 ? local.tm_sec : 59,
             h >= 0 && h < 100 ? h : 0}};
}

namespace {

bool two_digits(std::string_view text, std::size_t at, int limit, int& value) {
    if (text[at] < '0' || text[at] > '9' || text[at + 1] < '0' || text[at + 1] > '9') return false;
    value = (text[at] - '0') * 10 + (text[at + 1] - '0');
    return value < limit;
}

}  // namespace

std::optional<TimeOfDay> parse_time_of_day(std::string_view text) {
    if (text.size() != 11 || text[2] != ':' || text[5] != ':' || text[8] != '.')
        return std::nullopt;
    TimeOfDay time{};
    if (!two_digits(text, 0, 24, time.hours) || !two_digits(text, 3, 60, time.minutes) ||
        !two_digits(text, 6, 60, time.seconds) || !two_digits(text, 9, 100, time.hundredths))
        return std::nullopt;
    return time;
}

}  // namespace runes
