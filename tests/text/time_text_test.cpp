// The time of day as text: only well-formed times in range are times.
#include "text/time_text.hpp"

#include <gtest/gtest.h>

namespace runes {
namespace {

TEST(ParseTimeOfDay, AcceptsOnlyWellFormedTimesInRange) {
    EXPECT_EQ(parse_time_of_day("12:34:56.78"), (TimeOfDay{12, 34, 56, 78}));
    EXPECT_EQ(parse_time_of_day("00:00:00.00"), (TimeOfDay{0, 0, 0, 0}));
    EXPECT_EQ(parse_time_of_day("23:59:59.99"), (TimeOfDay{23, 59, 59, 99}));
    for (char const* bad : {"24:00:00.00", "12:60:00.00", "12:00:60.00", "1:00:00.00", "12:00:00",
                            "12:00:00.0", "12-00-00.00", "ab:cd:ef.gh", "", "12:00:00.000"})
        EXPECT_FALSE(parse_time_of_day(bad)) << bad;
}

}  // namespace
}  // namespace runes
