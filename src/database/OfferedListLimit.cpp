/*
 * Applies one database limit to a newest-first list of offered element pointers by erasing entries
 * from the vector and nothing else. The four public overloads differ only in constness and in
 * whether the limit and local time come from the settings and the clock or from the caller. Each
 * one calls the template Limit, which switches on the limit's kind and runs the age, size or count
 * pruning.
 */
#include "database/OfferedListLimit.h"

#include <algorithm>

#include "database/EntryAttributes.h"
#include "database/PictureAge.h"
#include "database/SizeSum.h"

namespace database {

namespace {

template <typename Element>
void LimitByAge(long long days, long long localNow, std::vector<Element*>& offered)
{
    constexpr std::size_t kAlwaysKept = 10;
    // With ten or fewer items nothing may be removed, and the end - 10 below would step before
    // begin.
    if (offered.size() <= kAlwaysKept)
        return;
    // One pass that keeps the order; the last ten items are never looked at.
    const auto checkedEnd = offered.end() - static_cast<std::ptrdiff_t>(kAlwaysKept);
    // remove_if moves the kept items to the front in their order. The older ones left in [keptEnd,
    // checkedEnd) are erased, and the protected last ten shift left behind the kept ones. Example:
    // 15 items with indices 2 and 4 older leaves 13.
    const auto keptEnd = std::remove_if(offered.begin(), checkedEnd, [&](const Element* item) {
        return IsOlder(*item, days, localNow);
    });
    offered.erase(keptEnd, checkedEnd);
}

template <typename Element>
void LimitBySize(long long bytes, std::vector<Element*>& offered)
{
    SizeSum sum;
    for (std::size_t i = 0; i < offered.size(); ++i) {
        // A missing size counts as -1, so it lowers the total a little.
        sum.Add(ReadNumber(*offered[i], kFileSize, -1));
        if (sum.Reaches(bytes)) {
            // resize(i) drops item i itself, the one that made the sum reach the limit. Example:
            // sizes 400, 300, 500 with a limit of 1000 give 400, 700, then 1200 at i = 2, so two
            // items stay.
            offered.resize(i);
            return;
        }
    }
}

template <typename Element>
void LimitByCount(long long pictures, std::vector<Element*>& offered)
{
    // A negative count keeps nothing, which empties the list.
    const long long kept = pictures < 0 ? 0 : pictures;
    if (static_cast<unsigned long long>(kept) < offered.size())
        offered.resize(static_cast<std::size_t>(kept));
}

template <typename Element>
void Limit(const DatabaseLimit& limit, long long localNow, std::vector<Element*>& offered)
{
    switch (limit.kind) {
    case DatabaseLimit::Kind::None:
        return;
    case DatabaseLimit::Kind::Age:
        LimitByAge(limit.value, localNow, offered);
        return;
    case DatabaseLimit::Kind::Size:
        LimitBySize(limit.value, offered);
        return;
    case DatabaseLimit::Kind::Count:
        LimitByCount(limit.value, offered);
        return;
    }
}

}

void LimitOfferedList(std::vector<util::xml::XML2_Element*>& offered)
{
    Limit(DatabaseLimit::FromSettings(), LocalNowSeconds(), offered);
}

void LimitOfferedList(std::vector<const util::xml::XML2_Element*>& offered)
{
    Limit(DatabaseLimit::FromSettings(), LocalNowSeconds(), offered);
}

void LimitOfferedList(const DatabaseLimit& limit, long long localNow,
                      std::vector<util::xml::XML2_Element*>& offered)
{
    Limit(limit, localNow, offered);
}

void LimitOfferedList(const DatabaseLimit& limit, long long localNow,
                      std::vector<const util::xml::XML2_Element*>& offered)
{
    Limit(limit, localNow, offered);
}

}
