/*
 * Converts between system moments, local wall-clock seconds and the stamp text kept in the
 * settings. LocalSecondsOf splits a system time into local calendar fields and counts them again
 * with DaysFromCivil as if they were UTC. FormatTimeStamp reverses that with gmtime_r, so no
 * time-zone offset is applied twice. ParseTimeStamp reads the text back, checks the date with
 * DaysInMonth and counts it with the same DaysFromCivil.
 */
#include "util/TimeStamp.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace util {

namespace {

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar
// (the well-known civil-calendar algorithm).
long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    // Counting the year from March puts February last, so the leap day needs no special case; e.g.
    // 1970-01-01 gives era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 =
    // 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

bool IsLeap(int year)
{
    // e.g. 1900 is not a leap year, but 2000 is.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1..12; ParseTimeStamp tests the month before calling here.
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

}

double LocalSecondsOf(long long systemSeconds)
{
    const auto seconds = static_cast<std::time_t>(systemSeconds);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The local fields are counted as if they were UTC, so the result already holds that moment's
    // zone offset and daylight saving.
    const long long wall = DaysFromCivil(local.tm_year + 1900LL, static_cast<unsigned>(local.tm_mon + 1),
                                         static_cast<unsigned>(local.tm_mday)) * 86400LL
                           + local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec;
    return static_cast<double>(wall);
}

double LocalNowExact()
{
    const auto now = std::chrono::system_clock::now();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    // Whole seconds go through the calendar; the remaining microseconds are added back as a
    // fraction.
    return LocalSecondsOf(micros / 1000000) + static_cast<double>(micros % 1000000) / 1e6;
}

std::string FormatTimeStamp(double localSeconds)
{
    const auto seconds = static_cast<std::time_t>(localSeconds);
    std::tm wall{};
    // gmtime_r is used because the seconds already are wall-clock time; e.g. 0 gives "01/01/1970
    // 00:00:00".
    gmtime_r(&seconds, &wall);
    char text[64];
    if (std::strftime(text, sizeof text, "%m/%d/%Y %H:%M:%S", &wall) == 0)
        return {};
    return text;
}

std::optional<double> ParseTimeStamp(const std::string& text)
{
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    int consumed = 0;
    const char* s = text.c_str();
    // %n records how far each scan read, so the next scan starts there; the leading space skips
    // blanks.
    if (std::sscanf(s, " %2d/%2d/%4d%n", &month, &day, &year, &consumed) != 3)
        return std::nullopt;
    s += consumed;
    consumed = 0;
    if (std::sscanf(s, " %2d:%2d%n", &hour, &minute, &consumed) == 2) {
        s += consumed;
        consumed = 0;
        // Seconds are read only when a colon directly follows the minutes.
        if (std::sscanf(s, ":%2d%n", &second, &consumed) == 1)
            s += consumed;
    }
    while (*s == ' ')
        ++s;
    if (*s != '\0')
        return std::nullopt;
    // A year below 100 is refused, so two-digit years never parse; the month is checked before
    // DaysInMonth indexes its table.
    if (year < 100 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23
        || minute > 59 || second > 59 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    const long long days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return static_cast<double>(days * 86400LL + hour * 3600LL + minute * 60LL + second);
}

double TimeStampEpoch()
{
    // 1899-12-30 is 25569 days before 1970, so this is -2209161600.
    return static_cast<double>(DaysFromCivil(1899, 12, 30) * 86400LL);
}

}
