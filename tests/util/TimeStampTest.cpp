#include <gtest/gtest.h>

#include "util/TimeStamp.h"

namespace {

using util::CalendarSeconds;
using util::FormatTimeStamp;
using util::ParseTimeStamp;

TEST(TimeStampTest, ReadsTheUsFormsTheSettingsHold)
{
    struct Case {
        const char* text;
        long long seconds;
    };
    const Case cases[] = {
        {"1/25/1996 8:30:00", CalendarSeconds(1996, 1, 25, 8, 30, 0)},
        {"01/25/1996 08:30:00", CalendarSeconds(1996, 1, 25, 8, 30, 0)},
        {"12/31/2026 23:59:59", CalendarSeconds(2026, 12, 31, 23, 59, 59)},
        {"2/29/2024", CalendarSeconds(2024, 2, 29, 0, 0, 0)},
        {" 3/1/2025 7:05 ", CalendarSeconds(2025, 3, 1, 7, 5, 0)},
        {"3/1/2025 12:15:00 AM", CalendarSeconds(2025, 3, 1, 0, 15, 0)},
        {"3/1/2025 1:15:00 pm", CalendarSeconds(2025, 3, 1, 13, 15, 0)},
        {"1/1/1970 0:00:00", 0},
        {"12/31/1969 23:59:59", -1},
    };
    for (const Case& c : cases) {
        long long seconds = 42;
        EXPECT_TRUE(ParseTimeStamp(c.text, seconds)) << c.text;
        EXPECT_EQ(seconds, c.seconds) << c.text;
    }
}

TEST(TimeStampTest, RefusesWhatIsNoDate)
{
    for (const char* text : {"", "yesterday", "25/1/1996", "2/29/2023", "13/1/2000", "1/25/96", "1/25/1996 24:00:00",
                             "1/25/1996 8:60", "1/25/1996 13:00 PM", "1/25/1996 8:30:00 tomorrow", "1/25/1996 8"}) {
        long long seconds = 42;
        EXPECT_FALSE(ParseTimeStamp(text, seconds)) << text;
        EXPECT_EQ(seconds, 42) << text;
    }
}

TEST(TimeStampTest, WritesWithLeadingZerosAndReadsBack)
{
    EXPECT_EQ(FormatTimeStamp(CalendarSeconds(1996, 1, 25, 8, 30, 0)), "01/25/1996 08:30:00");
    EXPECT_EQ(FormatTimeStamp(-1), "12/31/1969 23:59:59");
    for (const long long seconds : {0LL, 951782400LL, 4102444799LL, CalendarSeconds(2024, 2, 29, 12, 0, 1)}) {
        long long back = 0;
        ASSERT_TRUE(ParseTimeStamp(FormatTimeStamp(seconds), back)) << seconds;
        EXPECT_EQ(back, seconds);
    }
}

}
