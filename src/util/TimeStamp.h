#pragma once

#include <optional>
#include <string>

namespace util {

// The stamps of the last updates, kept in the settings as local date and time in
// the format "%m/%d/%Y %H:%M:%S" ("12/13/2026 14:05:00"). Moments here are local
// wall-clock seconds since 1970-01-01 00:00:00 as if that clock were UTC, with a
// fraction, so two stamps subtract without any time-zone arithmetic.

// The computer's local date and time now, to the microsecond.
double LocalNowExact();
// The local wall-clock seconds of a moment of the system clock (seconds since
// 1970 UTC, as file times are).
double LocalSecondsOf(long long systemSeconds);
// `localSeconds` (whole seconds are used) in the stamp format.
std::string FormatTimeStamp(double localSeconds);
// A stamp read back in US English conventions: month/day/year, then hours,
// minutes and optional seconds ("1/25/1996 8:30:00"); a date alone means
// midnight. Nothing for any other text or an impossible date.
std::optional<double> ParseTimeStamp(const std::string& text);
// The moment a text that does not parse stands for: 1899-12-30 00:00:00, so
// every update counts as due.
double TimeStampEpoch();

}
