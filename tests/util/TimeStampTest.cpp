/*
 * Checks parsing and formatting of month/day/year timestamps, which are counted as if in UTC. It
 * covers the accepted forms, the refused ones, and that text formatted with leading zeros reads
 * back to the same seconds.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "util/TimeStamp.h"

namespace {

using util::FormatTimeStamp;
using util::ParseTimeStamp;

// The wall-clock seconds of a date and time, counted as if it were UTC.
double Wall(int year, int month, int day, int hour, int minute, int second)
{
    std::tm wall{};
    wall.tm_year = year - 1900;
    wall.tm_mon = month - 1;
    wall.tm_mday = day;
    wall.tm_hour = hour;
    wall.tm_min = minute;
    wall.tm_sec = second;
    // timegm, unlike mktime, ignores the local time zone, so the expected values only match a
    // parser that also counts in UTC.
    return static_cast<double>(timegm(&wall));
}

TEST(TimeStampTest, ReadsTheUsFormsTheSettingsHold)
{
    struct Case {
        const char* text;
        double seconds;
    };
    // Leading zeros are optional, a missing time means midnight, seconds may be left out, and
    // surrounding spaces are skipped. One second before 1970 gives -1, so negative results are
    // allowed.
    const Case cases[] = {
        {"1/25/1996 8:30:00", Wall(1996, 1, 25, 8, 30, 0)},
        {"01/25/1996 08:30:00", Wall(1996, 1, 25, 8, 30, 0)},
        {"12/31/2026 23:59:59", Wall(2026, 12, 31, 23, 59, 59)},
        {"2/29/2024", Wall(2024, 2, 29, 0, 0, 0)},
        {" 3/1/2025 7:05 ", Wall(2025, 3, 1, 7, 5, 0)},
        {"12/31/1969 23:59:59", -1},
    };
    for (const Case& c : cases) {
        const std::optional<double> seconds = ParseTimeStamp(c.text);
        ASSERT_TRUE(seconds.has_value()) << c.text;
        EXPECT_EQ(*seconds, c.seconds) << c.text;
    }
}

TEST(TimeStampTest, RefusesWhatIsNoDate)
{
    // Months above 12 are refused, so 25/1 fails, and 2/29 needs a leap year. Years need four
    // digits, hours must be 0 to 23 and minutes 0 to 59. A suffix, an AM/PM marker or a lone hour
    // is not accepted.
    for (const char* text : {"", "yesterday", "25/1/1996", "2/29/2023", "13/1/2000", "1/25/96", "1/25/1996 24:00:00",
                             "1/25/1996 8:60", "1/25/1996 8:30 PM", "1/25/1996 8:30:00 tomorrow", "1/25/1996 8"})
        EXPECT_FALSE(ParseTimeStamp(text).has_value()) << text;
    // TimeStampEpoch comes before a 1996 timestamp.
    EXPECT_LT(util::TimeStampEpoch(), *ParseTimeStamp("1/25/1996 8:30:00"));
}

TEST(TimeStampTest, WritesWithLeadingZerosAndReadsBack)
{
    EXPECT_EQ(FormatTimeStamp(Wall(1996, 1, 25, 8, 30, 0)), "01/25/1996 08:30:00");
    for (const double seconds : {0.0, 951782400.0, 4102444799.0, Wall(2024, 2, 29, 12, 0, 1)})
        EXPECT_EQ(ParseTimeStamp(FormatTimeStamp(seconds)), seconds) << seconds;
}

}
