/*
 * Exercises LimitOfferedList, which trims a newest-first list of offered JPG elements in place,
 * given a DatabaseLimit and a current time. OfferedList builds the elements with a publication
 * time ft derived from kNow and an optional size f, and keeps ownership while handing out raw
 * pointers. After each call, Left maps the surviving pointers back to their original indexes. The
 * age limit always keeps the last ten items. The size limit sums sizes from the newest and cuts at
 * the item whose running total reaches it. The one-argument overload chooses the limit from the
 * settings.
 */
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DatabaseFixture.h"
#include "database/OfferedListLimit.h"
#include "util/XML2_Element.h"

namespace {

using database::DatabaseLimit;
using database::LimitOfferedList;
using util::xml::XML2_Element;

// A fixed current time, so ages computed from ft do not depend on the clock.
constexpr long long kNow = 1100000000;
constexpr long long kDay = 86400;

// An offered list, newest first: item i is `agesInDays[i]` days old and has
// `sizes[i]` bytes (or no f when the size is missing).
class OfferedList {
public:
    OfferedList(const std::vector<long long>& agesInDays, const std::vector<std::optional<long>>& sizes = {})
    {
        for (std::size_t i = 0; i < agesInDays.size(); ++i) {
            auto item = std::make_unique<XML2_Element>("JPG");
            item->setAttribute("n", "p" + std::to_string(i) + ".jpg");
            // ft is the publication time in seconds as decimal text; an age of 30 days gives
            // 1100000000 - 2592000 = 1097408000.
            item->setAttribute("ft", std::to_string(kNow - agesInDays[i] * kDay));
            if (i < sizes.size() && sizes[i])
                item->setAttribute("f", *sizes[i]);
            // items only borrows the pointers; m_owned keeps every element alive after
            // LimitOfferedList drops entries from items.
            items.push_back(item.get());
            m_owned.push_back(std::move(item));
        }
    }
    // The indexes of the items left.
    std::vector<std::size_t> Left() const
    {
        std::vector<std::size_t> left;
        for (const XML2_Element* item : items) {
            // Matching by address recovers each survivor's original index, so the result also
            // shows that order is preserved.
            for (std::size_t i = 0; i < m_owned.size(); ++i) {
                if (m_owned[i].get() == item)
                    left.push_back(i);
            }
        }
        return left;
    }

    std::vector<XML2_Element*> items;

private:
    std::vector<std::unique_ptr<XML2_Element>> m_owned;
};

std::vector<std::size_t> Range(std::size_t from, std::size_t to)
{
    std::vector<std::size_t> range;
    for (std::size_t i = from; i < to; ++i)
        range.push_back(i);
    return range;
}

TEST(OfferedList, AgeLimitKeepsTheTenOldestOffered)
{
    // Twelve items, all 30 days old, with a 14-day limit: the first two go and the last ten, the
    // oldest of a newest-first list, remain.
    OfferedList all(std::vector<long long>(12, 30));
    LimitOfferedList(DatabaseLimit::Age(14), kNow, all.items);
    EXPECT_EQ(all.Left(), Range(2, 12));

    OfferedList mixed({1, 20, 2, 30, 3, 40, 40, 40, 40, 40, 40, 40, 40, 40});
    LimitOfferedList(DatabaseLimit::Age(14), kNow, mixed.items);
    // Items 1 and 3 (20 and 30 days) are removed. Item 4 is young and also among the last ten,
    // indexes 4 to 13.
    EXPECT_EQ(mixed.Left(), (std::vector<std::size_t>{0, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));

    // A long list, every other item too old: the young ones keep their order and
    // the last ten stay whatever their age.
    std::vector<long long> alternating;
    for (int i = 0; i < 1000; ++i)
        alternating.push_back(i % 2 == 0 ? 1 : 30);
    OfferedList many(alternating);
    LimitOfferedList(DatabaseLimit::Age(14), kNow, many.items);
    std::vector<std::size_t> expected;
    for (std::size_t i = 0; i < 990; i += 2)
        expected.push_back(i);
    for (std::size_t i = 990; i < 1000; ++i)
        expected.push_back(i);
    EXPECT_EQ(many.Left(), expected);

    // With exactly ten items none can be removed, however old.
    OfferedList few(std::vector<long long>(10, 30));
    LimitOfferedList(DatabaseLimit::Age(14), kNow, few.items);
    EXPECT_EQ(few.Left(), Range(0, 10));
}

TEST(OfferedList, SizeLimitCutsFromTheItemThatReachesIt)
{
    struct Case {
        std::vector<std::optional<long>> sizes;
        std::size_t left;
    };
    const long mb = 1048576;
    // The limit is 2 MB = 2097152 bytes. In the second row the totals run 600000, 1300000,
    // 2100000, so the third item reaches the limit and goes with everything after it, leaving two.
    // The fourth row totals exactly 2097152 at the second item, so reaching the limit counts, not
    // only exceeding it. The fifth totals -1 + 1 + 2097151, one byte below.
    const Case cases[] = {
        {{mb * 2}, 0},                     // the newest alone reaches it: empty
        {{600000, 700000, 800000, 900000}, 2},
        {{mb, mb - 1}, 2},                 // one byte below the limit
        {{mb, mb}, 1},
        {{std::nullopt, 1, mb * 2 - 1}, 3}, // no f counts as -1
        {{}, 0},
    };
    for (const Case& c : cases) {
        OfferedList list(std::vector<long long>(c.sizes.size(), 1), c.sizes);
        LimitOfferedList(DatabaseLimit::SizeMegabytes(2), kNow, list.items);
        // Streaming the size identifies the failing row.
        EXPECT_EQ(list.Left(), Range(0, c.left)) << c.sizes.size();
    }
}

TEST(OfferedList, CountLimitKeepsTheNewestAndNoLimitKeepsAll)
{
    OfferedList list(std::vector<long long>(7, 1));
    LimitOfferedList(DatabaseLimit::Count(9), kNow, list.items);
    EXPECT_EQ(list.Left(), Range(0, 7));
    // items was shortened in place, so each further call works on what the previous one left.
    LimitOfferedList(DatabaseLimit::Count(3), kNow, list.items);
    EXPECT_EQ(list.Left(), Range(0, 3));
    // No limit leaves the three remaining items untouched.
    LimitOfferedList(DatabaseLimit::None(), kNow, list.items);
    EXPECT_EQ(list.Left(), Range(0, 3));
}

class OfferedListSettingsTest : public dbtest::DatabaseTest {};

TEST_F(OfferedListSettingsTest, TheSettingsChooseTheLimit)
{
    // The one-argument overload takes no time, so the items are dated from the real clock, 1000
    // days back.
    const long long now = static_cast<long long>(std::time(nullptr));
    std::vector<std::unique_ptr<XML2_Element>> owned;
    std::vector<const XML2_Element*> items;
    for (int i = 0; i < 150; ++i) {
        owned.push_back(std::make_unique<XML2_Element>("JPG"));
        owned.back()->setAttribute("ft", std::to_string(now - 1000 * kDay));
        items.push_back(owned.back().get());
    }
    // The default settings cut the list to the 100 newest, owned[0] to owned[99].
    LimitOfferedList(items);
    EXPECT_EQ(items.size(), 100u);
    SetImagesSetting("bCheckDeleteImagesOlderThan", 1);
    LimitOfferedList(items);
    // With the age limit on, every item is too old, so only the last ten of the hundred stay,
    // starting at owned[90].
    EXPECT_EQ(items.size(), 10u);
    EXPECT_EQ(items.front(), owned[90].get());
}

}
