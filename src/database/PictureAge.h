#pragma once

#include "util/XML2_Element.h"

namespace database {

// The age test shared by the catalogue's and the offered list's age limit.
//
// The publication moment is 1970-01-01 00:00:00 plus ft seconds, taken as a
// calendar date and time with no time-zone conversion; now is the computer's local
// date and time. The age in whole hours (rounded to the second, then truncated)
// must exceed days * 24: a picture exactly 14 * 24 hours old is not older than 14
// days, one an hour more is. An element without ft is never older. East of UTC a
// picture therefore counts as older by the zone's offset, as it always has.
bool IsOlder(const util::xml::XML2_Element& element, long long days);
// The same against a given moment: `localNow` is the local date and time as
// seconds since 1970-01-01 00:00:00 of the same calendar (see LocalNowSeconds).
bool IsOlder(const util::xml::XML2_Element& element, long long days, long long localNow);

// The computer's local date and time now, counted as seconds since 1970-01-01
// 00:00:00 as if it were UTC.
long long LocalNowSeconds();

}
