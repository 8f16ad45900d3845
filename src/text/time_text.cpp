// Two digits a field, each below its limit; anything else is no time.
#include "text/time_text.hpp"

#include <cstdio>

namespace runes {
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

std::string picture_name_at(LocalDateTime const& when, int attempt) {
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "runes-%04d-%02d-%02d-%02d%02d%02d", when.date.year,
                  when.date.month, when.date.day, when.time.hours, when.time.minutes,
                  when.time.seconds);
    std::string name = stamp;
    if (attempt > 1) name += "-" + std::to_string(attempt);
    return name + ".png";
}

}  // namespace runes
