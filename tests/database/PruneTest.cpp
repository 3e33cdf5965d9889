/*
 * Tests the age check IsOlder, the choice of DatabaseLimit from the settings, and CImageDatabase
 * pruning. Pruning deletes the pictures a limit rejects, drops their cached thumbnails and saves
 * the catalogue sorted by publication. The fixture writes catalogues of entries p100.jpg,
 * p101.jpg... with given sizes and ages. The limits apply by publication whatever order the file
 * stores: count keeps the newest, size sums from the newest, and age removes old entries but
 * always keeps the ten oldest. ForecastPruning is checked against the files a real LoadAndPrune
 * deletes.
 */
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DatabaseFixture.h"
#include "database/CImageDatabase.h"
#include "database/DatabaseLimit.h"
#include "database/PictureAge.h"
#include "util/ThumbnailCachePath.h"
#include "util/XML2_Element.h"

namespace {

using database::CImageDatabase;
using database::DatabaseLimit;
using dbtest::EntrySpec;
using util::xml::XML2_Element;

constexpr long kDay = 86400;

// A bare JPG element whose only attribute is ft, passed as raw text so malformed values can be
// tried.
std::unique_ptr<XML2_Element> Published(const std::string& ft)
{
    auto element = std::make_unique<XML2_Element>("JPG");
    element->setAttribute("ft", ft);
    return element;
}

TEST(IsOlder, CountsWholeHoursAgainstTheDays)
{
    const long long now = 1100000000;
    struct Case {
        long long ageSeconds;
        long long days;
        bool older;
    };
    // An entry is older only once its age exceeds the limit by a whole hour: 14 days plus 3599 s
    // is not older, plus 3600 s is. Negative values compare the same way: -30 days (-720 hours) is
    // older than -31 days (-744 hours).
    const Case cases[] = {
        {14 * kDay, 14, false},
        {14 * kDay + 3599, 14, false},
        {14 * kDay + 3600, 14, true},
        {14 * kDay - 1, 14, false},
        {0, 0, false},
        {3600, 0, true},
        {-30 * kDay, 14, false}, // published in the future
        {-30 * kDay, -31, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(database::IsOlder(*Published(std::to_string(now - c.ageSeconds)), c.days, now), c.older)
            << c.ageSeconds << " s, " << c.days << " days";
}

TEST(IsOlder, ReadsTheTimeLikeTheCLibrary)
{
    const long long now = 1100000000;
    // ft is read from its leading number: "1000000000 seconds" reads 1000000000, about 1157 days
    // before now, and "junk" reads 0. Out-of-range values saturate, so the huge positive one lies
    // in the future and the huge negative one far in the past.
    EXPECT_FALSE(database::IsOlder(XML2_Element("JPG"), 14, now)); // no ft: never older
    EXPECT_TRUE(database::IsOlder(*Published("1000000000 seconds"), 14, now));
    EXPECT_TRUE(database::IsOlder(*Published("junk"), 14, now)); // reads as 0
    EXPECT_FALSE(database::IsOlder(*Published("99999999999999999999999"), 14, now));
    EXPECT_TRUE(database::IsOlder(*Published("-99999999999999999999999"), 14, now));
}

TEST(IsOlder, UsesTheLocalCalendarTimeNow)
{
    const std::time_t utcNow = std::time(nullptr);
    std::tm local {};
    localtime_r(&utcNow, &local);
    // LocalNowSeconds is UTC plus the local offset, so subtracting tm_gmtoff must give back the
    // UTC clock; 5 s of slack covers the clock moving between the two reads.
    const long long localNow = database::LocalNowSeconds();
    EXPECT_NEAR(static_cast<double>(localNow - local.tm_gmtoff), static_cast<double>(utcNow), 5.0);
}

class PruneTest : public dbtest::DatabaseTest {
protected:
    // Entries p100.jpg, p101.jpg... with the given sizes, published the given
    // numbers of days ago (by default 1000, 999, ... days: oldest first).
    std::vector<EntrySpec> Entries(const std::vector<long>& sizes, std::vector<long> agesInDays = {})
    {
        std::vector<EntrySpec> entries;
        // Ages count back from the real clock because Prune takes no time argument.
        const long now = static_cast<long>(std::time(nullptr));
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const long age = i < agesInDays.size() ? agesInDays[i] : 1000 - static_cast<long>(i);
            EntrySpec entry = Entry("p" + std::to_string(100 + i) + ".jpg", now - age * kDay);
            entry.f = std::to_string(sizes[i]);
            entries.push_back(entry);
        }
        return entries;
    }
    // Equal small sizes, so only count or age decides what goes.
    std::vector<EntrySpec> Entries(std::size_t count) { return Entries(std::vector<long>(count, 5000)); }

    // Loads, prunes; returns the files the catalogue keeps, oldest first.
    std::vector<std::string> PruneAndList(bool* removed = nullptr)
    {
        CImageDatabase catalogue;
        EXPECT_TRUE(catalogue.Load(CataloguePath()));
        const bool result = catalogue.Prune();
        if (removed)
            *removed = result;
        // Reading the saved file into a fresh catalogue checks what Prune wrote, not only its
        // in-memory state.
        CImageDatabase saved;
        EXPECT_TRUE(saved.Load(CataloguePath()));
        std::vector<std::string> kept;
        for (int i = 0; i < saved.GetCount(); ++i)
            kept.push_back(saved.GetExistingFile(i));
        return kept;
    }

    std::vector<std::string> Files(const std::vector<EntrySpec>& entries, std::size_t from, std::size_t to)
    {
        std::vector<std::string> files;
        for (std::size_t i = from; i < to; ++i)
            files.push_back(*entries[i].n);
        return files;
    }
};

TEST_F(PruneTest, LimitChoiceFollowsTheSettings)
{
    struct Case {
        int restricted, age, size, count;
        DatabaseLimit::Kind kind;
    };
    // Restricted 0 means no limit, whatever else is set. Otherwise age takes precedence over size,
    // and size over count; with none checked there is no limit.
    const Case cases[] = {
        {1, 0, 0, 1, DatabaseLimit::Kind::Count},
        {1, 1, 1, 1, DatabaseLimit::Kind::Age},
        {1, 0, 1, 1, DatabaseLimit::Kind::Size},
        {1, 0, 0, 0, DatabaseLimit::Kind::None},
        {0, 1, 1, 1, DatabaseLimit::Kind::None},
    };
    for (const Case& c : cases) {
        SetImagesSetting("bCheckDatabaseRestricted", c.restricted);
        SetImagesSetting("bCheckDeleteImagesOlderThan", c.age);
        SetImagesSetting("bCheckDownloadImagesMaxMB", c.size);
        SetImagesSetting("bCheckDownloadImagesMax", c.count);
        EXPECT_EQ(DatabaseLimit::FromSettings().kind, c.kind);
    }
}

TEST_F(PruneTest, LimitValuesComeFromTheSettingsAndDamagedOnesAreRaised)
{
    // Size values are in bytes and age values in days. Damaged values are raised: a count of 0 to
    // 1, -5 MB to 1 MB, -1 days to 7.
    EXPECT_EQ(DatabaseLimit::FromSettings().value, 100); // the defaults: count of 100
    SetImagesSetting("iDownloadImagesMax", 0);
    EXPECT_EQ(DatabaseLimit::FromSettings().value, 1);
    SetImagesSetting("iDownloadImagesMax", 1000);
    EXPECT_EQ(DatabaseLimit::FromSettings().value, 1000);
    // Settings accumulate, so once the size flag is on, value reports the size rather than the
    // count; turning on the age flag below likewise takes over from size.
    SetImagesSetting("bCheckDownloadImagesMaxMB", 1);
    EXPECT_EQ(DatabaseLimit::FromSettings().value, 2 * 1048576);
    SetImagesSetting("iDowloadImagesMaxMB", -5);
    EXPECT_EQ(DatabaseLimit::FromSettings().value, 1048576);
    SetImagesSetting("bCheckDeleteImagesOlderThan", 1);
    EXPECT_EQ(DatabaseLimit::FromSettings().value, 14);
    SetImagesSetting("iDeleteImagesOlderThan", -1);
    EXPECT_EQ(DatabaseLimit::FromSettings().value, 7);
}

TEST_F(PruneTest, DefaultCountLimitKeepsTheHundredNewest)
{
    const std::vector<EntrySpec> entries = Entries(120);
    WriteCatalogue(entries);
    bool removed = false;
    // 120 entries under the default count of 100 keep entries 20 to 119, the newest, and report a
    // removal.
    EXPECT_EQ(PruneAndList(&removed), Files(entries, 20, 120));
    EXPECT_TRUE(removed);
    // Rejected pictures are also deleted from disk, while the oldest kept one stays.
    for (std::size_t i = 0; i < 20; ++i)
        EXPECT_FALSE(Exists(*entries[i].n)) << i;
    EXPECT_TRUE(Exists(*entries[20].n));
}

TEST_F(PruneTest, PrunedPicturesLoseTheirSharedThumbnails)
{
    const std::vector<EntrySpec> entries = Entries(101);
    WriteCatalogue(entries);
    using util::ThumbnailSize;
    const std::string removed = *entries[0].n;
    const std::string kept = *entries[1].n;
    // Thumbnails in both sizes for the pruned picture, and one for a kept picture, are created by
    // hand with their directories.
    const std::vector<std::string> thumbnails = {
        util::CachedThumbnailPath(removed, ThumbnailSize::Normal),
        util::CachedThumbnailPath(removed, ThumbnailSize::Large),
        util::CachedThumbnailPath(kept, ThumbnailSize::Normal),
    };
    for (const std::string& thumbnail : thumbnails) {
        std::filesystem::create_directories(std::filesystem::path(thumbnail).parent_path());
        testsupport::WriteFile(thumbnail, "png");
    }
    PruneAndList();
    EXPECT_FALSE(Exists(removed));
    EXPECT_FALSE(Exists(thumbnails[0]));
    EXPECT_FALSE(Exists(thumbnails[1]));
    // Only the pruned picture's thumbnails go.
    EXPECT_TRUE(Exists(thumbnails[2]));
}

TEST_F(PruneTest, LimitsApplyInOrderOfPublicationWhateverTheStoredOrder)
{
    // Stored newest first, as a hand-edited file or another program may hold it.
    const std::vector<EntrySpec> entries = Entries(120);
    // Stored in reverse, yet the twenty oldest by publication are still the ones removed.
    WriteCatalogue(std::vector<EntrySpec>(entries.rbegin(), entries.rend()));
    EXPECT_EQ(PruneAndList(), Files(entries, 20, 120));
    EXPECT_FALSE(Exists(*entries[19].n));

    SetImagesSetting("bCheckDownloadImagesMaxMB", 1);
    SetImagesSetting("iDowloadImagesMaxMB", 1);
    // Ages run 1000 to 997 days. From the newest the totals are 300000, 700000, then 1200000 at
    // entry 1, which reaches 1048576, so entries 0 and 1 go whatever the stored order.
    const std::vector<EntrySpec> sized = Entries({600000, 500000, 400000, 300000});
    WriteCatalogue({sized[3], sized[1], sized[0], sized[2]});
    EXPECT_EQ(PruneAndList(), Files(sized, 2, 4));
}

TEST_F(PruneTest, CountLimitAtOrAboveTheCountRemovesNothingButStillSaves)
{
    SetImagesSetting("iDownloadImagesMax", 3);
    const std::vector<EntrySpec> entries = Entries(3);
    // Stored newest first: pruning saves the catalogue sorted.
    WriteCatalogue({entries[2], entries[1], entries[0]});
    bool removed = true;
    // Under a limit of three, nothing is deleted and Prune returns false, yet the file reads back
    // oldest first, so it was rewritten.
    EXPECT_EQ(PruneAndList(&removed), Files(entries, 0, 3));
    EXPECT_FALSE(removed);
}

TEST_F(PruneTest, AgeLimitAlwaysKeepsTheTenOldest)
{
    SetImagesSetting("bCheckDeleteImagesOlderThan", 1);
    const std::vector<EntrySpec> entries = Entries(30);
    WriteCatalogue(entries);
    // Every entry is far older than the default 14 days, yet the ten oldest, entries 0 to 9,
    // remain and the twenty newer ones are deleted.
    EXPECT_EQ(PruneAndList(), Files(entries, 0, 10));
    EXPECT_FALSE(Exists(*entries[10].n));
    EXPECT_FALSE(Exists(*entries[29].n));
}

TEST_F(PruneTest, AgeLimitRemovesOnlyOldEntriesBeyondTheFirstTen)
{
    SetImagesSetting("bCheckDeleteImagesOlderThan", 1);
    SetImagesSetting("iDeleteImagesOlderThan", 14);
    // Ten old ones, then 20, 3, 30 and 2 days old (a hand-made catalogue need not
    // be in order of age; the limit looks at ages, not positions beyond ten).
    std::vector<long> ages;
    for (long age = 110; age > 100; --age)
        ages.push_back(age);
    for (const long age : {20, 3, 30, 2})
        ages.push_back(age);
    const std::vector<EntrySpec> entries = Entries(std::vector<long>(14, 5000), ages);
    WriteCatalogue(entries);
    std::vector<std::string> expected = Files(entries, 0, 10);
    expected.push_back(*entries[11].n);
    expected.push_back(*entries[13].n);
    // Beyond the ten oldest, the 20- and 30-day entries (10 and 12) go and the 3- and 2-day ones
    // (11 and 13) stay, listed after the ten.
    EXPECT_EQ(PruneAndList(), expected);
}

TEST_F(PruneTest, SizeLimitWorkedExample)
{
    SetImagesSetting("bCheckDownloadImagesMaxMB", 1);
    SetImagesSetting("iDowloadImagesMaxMB", 2);
    const std::vector<EntrySpec> entries = Entries({900000, 800000, 700000, 600000});
    WriteCatalogue(entries);
    bool removed = false;
    // The 2 MB limit is 2097152 bytes. From the newest the totals are 600000, 1300000, then
    // 2100000 at entry 1, so entries 0 and 1 are deleted.
    EXPECT_EQ(PruneAndList(&removed), Files(entries, 2, 4));
    EXPECT_TRUE(removed);
    EXPECT_FALSE(Exists(*entries[0].n));
    EXPECT_FALSE(Exists(*entries[1].n));
}

TEST_F(PruneTest, SizeLimitEdges)
{
    SetImagesSetting("bCheckDownloadImagesMaxMB", 1);
    SetImagesSetting("iDowloadImagesMaxMB", 1);
    struct Case {
        std::vector<long> sizes;
        std::size_t firstKept;
    };
    // Under 1048576 bytes: 548575 + 500000 is one byte short. 548576 + 500000 equals it at the
    // oldest, which goes. 1048576 alone reaches it at the newest, so nothing is kept. 5 - 1 +
    // 1048576 reaches it at entry 0.
    const Case cases[] = {
        {{500000, 548575}, 0},          // one byte short of the limit: all stay
        {{500000, 548576}, 1},          // reaches the limit exactly at the oldest
        {{10, 1048576}, 2},             // the newest alone reaches it
        {{1048576, -1, 5}, 1},          // negative sizes count as they read
    };
    for (const Case& c : cases) {
        const std::vector<EntrySpec> entries = Entries(c.sizes);
        WriteCatalogue(entries);
        EXPECT_EQ(PruneAndList(), Files(entries, c.firstKept, entries.size()));
    }
}

TEST_F(PruneTest, AnEntryWithoutSizeCountsAsMinusOne)
{
    SetImagesSetting("bCheckDownloadImagesMaxMB", 1);
    SetImagesSetting("iDowloadImagesMaxMB", 1);
    std::vector<EntrySpec> entries = Entries({1, 1048576});
    entries[1].f.reset();
    WriteCatalogue(entries);
    // The newest entry loses its size and counts -1, so the total is -1 + 1 = 0 and both stay.
    EXPECT_EQ(PruneAndList(), Files(entries, 0, 2));
}

TEST_F(PruneTest, AgeWinsOverCount)
{
    SetImagesSetting("bCheckDeleteImagesOlderThan", 1);
    SetImagesSetting("iDownloadImagesMax", 5);
    const std::vector<EntrySpec> entries = Entries(std::vector<long>(12, 5000), std::vector<long>(12, 3));
    WriteCatalogue(entries);
    // With age chosen, the count of 5 is not applied; all twelve entries are 3 days old, so none
    // goes.
    EXPECT_EQ(PruneAndList().size(), 12u);
}

TEST_F(PruneTest, UnrestrictedPruneOnlyDropsVanishedPicturesAndLoadAndPruneDoesNothing)
{
    SetImagesSetting("bCheckDatabaseRestricted", 0);
    std::vector<EntrySpec> entries = Entries(120);
    // A catalogue entry for vanished.jpg; the kept list below does not include it.
    entries.push_back(Entry("vanished.jpg", 5, false));
    WriteCatalogue(entries);
    const std::string before = ReadCatalogue();

    // Without a limit, LoadAndPrune returns false and leaves the file byte for byte as written,
    // vanished entry included.
    EXPECT_FALSE(CImageDatabase::LoadAndPrune());
    EXPECT_EQ(ReadCatalogue(), before);

    bool removed = true;
    // A direct Prune drops the vanished entry from the saved catalogue but reports nothing
    // removed. All 120 pictures stay despite exceeding the default count.
    const std::vector<std::string> kept = PruneAndList(&removed);
    EXPECT_FALSE(removed);
    EXPECT_EQ(kept, Files(entries, 0, 120));
}

TEST_F(PruneTest, LoadAndPruneUsesTheProgramsCatalogue)
{
    const std::vector<EntrySpec> entries = Entries(101);
    WriteCatalogue(entries);
    // LoadAndPrune works on the catalogue at the fixture's path without being given it. It deletes
    // the oldest of 101 entries and leaves no message; a second run finds 100 and returns false.
    EXPECT_TRUE(CImageDatabase::LoadAndPrune());
    EXPECT_FALSE(Exists(*entries[0].n));
    EXPECT_TRUE(m_services.messages.empty());
    EXPECT_FALSE(CImageDatabase::LoadAndPrune());
}

TEST_F(PruneTest, VanishedPicturesDisappearAtTheNextPrune)
{
    // One vanished picture, and so many that the catalogue is rebuilt at once.
    for (const std::size_t spacing : {2u, 4u}) {
        // Spacing 2 over 3 entries deletes the file of entry 1; spacing 4 over 80 deletes every
        // fourth file from entry 1, twenty in all.
        const std::vector<EntrySpec> entries = Entries(spacing == 2 ? 3 : 80);
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (i % spacing == 1)
                std::remove(entries[i].n->c_str());
            else
                expected.push_back(*entries[i].n);
        }
        WriteCatalogue(entries);
        bool removed = true;
        EXPECT_EQ(PruneAndList(&removed), expected);
        // Dropping entries whose files are gone does not count as a removal, so Prune returns
        // false while the saved list skips them.
        EXPECT_FALSE(removed);
    }
}

}

TEST_F(PruneTest, TheForecastNamesWhatTheNextPruningDeletesAndDeletesNothing)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int>> settings;
        DatabaseLimit::Kind kind;
    };
    const Case cases[] = {
        {"count", {{"iDownloadImagesMax", 12}}, DatabaseLimit::Kind::Count},
        {"age", {{"bCheckDeleteImagesOlderThan", 1}, {"iDeleteImagesOlderThan", 14}}, DatabaseLimit::Kind::Age},
        {"size", {{"bCheckDownloadImagesMaxMB", 1}, {"iDowloadImagesMaxMB", 1}}, DatabaseLimit::Kind::Size},
        {"unrestricted", {{"bCheckDatabaseRestricted", 0}}, DatabaseLimit::Kind::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Settings persist from case to case, so each case resets the three flags before applying
        // its own values.
        SetImagesSetting("bCheckDatabaseRestricted", 1);
        SetImagesSetting("bCheckDeleteImagesOlderThan", 0);
        SetImagesSetting("bCheckDownloadImagesMaxMB", 0);
        for (const auto& [key, value] : c.settings)
            SetImagesSetting(key, value);
        std::vector<long> ages;
        // Twenty entries of 40, 38 ... 2 days, oldest first, at 100000 bytes each. A count of 12
        // deletes the 8 oldest. Fourteen days deletes the 20-, 18- and 16-day ones, since the ten
        // oldest stay. One MB keeps the ten newest, as the eleventh brings the total to 1100000.
        for (long age = 40; age > 0; age -= 2)
            ages.push_back(age);
        const std::vector<EntrySpec> entries = Entries(std::vector<long>(ages.size(), 100000), ages);
        WriteCatalogue(entries);

        EXPECT_EQ(DatabaseLimit::FromSettings().kind, c.kind);
        // The forecast is taken before pruning and must leave every file in place, as the loop
        // below checks.
        const std::vector<std::string> forecast = CImageDatabase::ForecastPruning(DatabaseLimit::FromSettings());
        for (const EntrySpec& entry : entries)
            EXPECT_TRUE(Exists(*entry.n));
        CImageDatabase::LoadAndPrune();
        std::vector<std::string> deleted;
        for (const EntrySpec& entry : entries) {
            if (!Exists(*entry.n))
                deleted.push_back(*entry.n);
        }
        // deleted is collected in entry order, oldest first, so the forecast must name the same
        // files in that order.
        EXPECT_EQ(forecast, deleted);
        // Only the unrestricted case deletes nothing.
        EXPECT_EQ(deleted.empty(), c.kind == DatabaseLimit::Kind::None);
    }
}
