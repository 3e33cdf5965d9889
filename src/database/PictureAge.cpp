#include "database/PictureAge.h"

#include <cmath>
#include <ctime>

#include "database/EntryAttributes.h"

namespace database {

long long LocalNowSeconds()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    return static_cast<long long>(timegm(&local));
}

bool IsOlder(const util::xml::XML2_Element& element, long long days)
{
    return IsOlder(element, days, LocalNowSeconds());
}

bool IsOlder(const util::xml::XML2_Element& element, long long days, long long localNow)
{
    if (!element.findAttribute(kPublished))
        return false;
    const long published = ReadNumber(element, kPublished, 0);
    // In floating point: ft comes from files and servers and may be any long, and
    // neither the difference nor the hours may overflow.
    const long double seconds = static_cast<long double>(localNow) - static_cast<long double>(published);
    const long double rounded = seconds + (seconds < 0 ? -0.5L : 0.5L);
    const long double hours = std::trunc(rounded / 3600.0L);
    return static_cast<long double>(days) * 24.0L < hours;
}

}
