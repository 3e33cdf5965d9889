#pragma once

#include <vector>

#include "database/DatabaseLimit.h"
#include "util/XML2_Element.h"

namespace database {

// Cuts the content server's list of offered pictures down to the database limit
// before a download run, so pictures the limit would prune are never fetched. The
// list must be sorted newest first (ft descending). Items are only taken out of
// the vector; the elements themselves, their tree and the disk are not touched.
//   Age of N days: items from index 0 while the index is below size - 10 are
//     removed when IsOlder(item, N); the ten oldest items always stay.
//   Size of M bytes: f (missing: -1) is summed from the newest; the item at which
//     the sum reaches M and every item after it are removed.
//   Count of N: items from index N on are removed.

// With the limit from the settings (DatabaseLimit::FromSettings) and the clock.
void LimitOfferedList(std::vector<util::xml::XML2_Element*>& offered);
void LimitOfferedList(std::vector<const util::xml::XML2_Element*>& offered);

// With a given limit and local time (see PictureAge.h for `localNow`).
void LimitOfferedList(const DatabaseLimit& limit, long long localNow,
                      std::vector<util::xml::XML2_Element*>& offered);
void LimitOfferedList(const DatabaseLimit& limit, long long localNow,
                      std::vector<const util::xml::XML2_Element*>& offered);

}
