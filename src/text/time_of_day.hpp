// The local date and time of day as plain values: what a clock reads and what the time's texts
// write and parse. Below everything, so that the text helpers and the display both use them.
#pragma once

namespace runes {

struct TimeOfDay {
    int hours;
    int minutes;
    int seconds;
    int hundredths;
    friend bool operator==(TimeOfDay, TimeOfDay) = default;
};

struct CalendarDate {
    int year;
    int month;  // 1-12
    int day;    // 1-31
    friend bool operator==(CalendarDate, CalendarDate) = default;
};

struct LocalDateTime {
    CalendarDate date;
    TimeOfDay time;
};

}  // namespace runes
