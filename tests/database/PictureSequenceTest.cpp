/*
 * Drives CPictureSequence, which walks a loaded CImageDatabase in catalogue or random order and
 * hands each picture to a show callback. The fixture writes a catalogue of numbered pictures with
 * descriptions and stores the start index and order in the settings before ReadStoredState. Each
 * AdvancePicture moves the index first, then offers the new picture to the callback, whose return
 * value decides success. The tests cover how stored indexes are clamped and wrapped and how the
 * random generator is drawn. They also show how missing files, nameless entries and refused
 * pictures fail one advance without stopping later ones, and how pictures shown elsewhere are
 * passed over.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DatabaseFixture.h"
#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "database/CImageDatabase.h"
#include "database/CPictureSequence.h"
#include "util/Random.h"

namespace {

using app::CSettingsStore;
using database::CImageDatabase;
using database::CPictureSequence;
namespace S = app::Settings;

// The slideshow side: a catalogue, a sequence over it and the pictures shown.
class PictureSequenceTest : public dbtest::DatabaseTest {
protected:
    // A catalogue of `count` pictures p0.jpg, p1.jpg... in this order, loaded.
    void MakeCatalogue(int count)
    {
        std::vector<dbtest::EntrySpec> entries;
        for (int i = 0; i < count; ++i) {
            // Entry times rise with the index, 100, 101..., so catalogue order matches the picture
            // numbers.
            entries.push_back(Entry("p" + std::to_string(i) + ".jpg", 100 + i));
            entries.back().d = "picture " + std::to_string(i);
        }
        WriteCatalogue(entries);
        // An ASSERT in a void helper returns only from the helper; the calling test goes on.
        ASSERT_TRUE(m_catalogue.Load(CataloguePath()));
    }

    // Starts the sequence as the view does at creation, with the stored index
    // and order, and shows the first picture.
    void StartWith(int storedIndex, bool randomOrder)
    {
        CSettingsStore::Write(S::iIdexOfNextFile, storedIndex);
        CSettingsStore::Write(S::bCheckRandomOrder, randomOrder ? 1 : 0);
        // ReadStoredState takes both the index and the random flag from the settings just written,
        // so each case writes both first.
        m_sequence.ReadStoredState();
    }

    // The picture numbers shown by `advances` further advances.
    std::vector<int> Advance(int advances)
    {
        std::vector<int> shown;
        for (int i = 0; i < advances; ++i) {
            // A failed advance records -1, so a failure shows up in place in the expected
            // sequence.
            if (m_sequence.AdvancePicture())
                shown.push_back(m_lastShown);
            else
                shown.push_back(-1);
        }
        return shown;
    }

    CImageDatabase m_catalogue;
    int m_lastShown = -1;
    std::string m_lastDescription;
    bool m_accept = true;
    // m_sequence is declared after m_catalogue and the fields its callback writes, so they are
    // constructed before it.
    CPictureSequence m_sequence {m_catalogue, [this](const std::string& path, const std::string& description) {
                                     // rfind finds the last '/', and +2 skips it and the leading
                                     // 'p', so ".../p3.jpg" gives stoi("3.jpg") = 3.
                                     const std::string name = path.substr(path.rfind('/') + 2);
                                     m_lastShown = std::stoi(name);
                                     m_lastDescription = description;
                                     // Returning m_accept lets a test make the view refuse the
                                     // picture.
                                     return m_accept;
                                 }};
};

TEST_F(PictureSequenceTest, CatalogueOrderWithStoredIndexes)
{
    MakeCatalogue(5);
    struct Case {
        int stored;
        int startIndex;
        std::vector<int> shown;
    };
    // A stored index above the count restarts at 0, one equal to the count is kept and wraps to 0
    // at the first advance, and -1 becomes 0. The first advance shows the picture after the start
    // index.
    const Case cases[] = {
        {-1, 0, {1, 2, 3, 4, 0, 1}}, // first run: no stored index
        {7, 0, {1, 2}},               // above the count
        {5, 5, {0, 1}},               // equal to the count: stays, then wraps
        {3, 3, {4, 0, 1}},
        {0, 0, {1}},
    };
    for (const Case& c : cases) {
        StartWith(c.stored, false);
        EXPECT_EQ(m_sequence.GetIndex(), c.startIndex) << c.stored;
        EXPECT_EQ(Advance(static_cast<int>(c.shown.size())), c.shown) << c.stored;
    }
}

TEST_F(PictureSequenceTest, FirstRunWithThreePicturesStartsAtTheSecond)
{
    MakeCatalogue(3);
    StartWith(-1, false);
    EXPECT_EQ(Advance(4), (std::vector<int>{1, 2, 0, 1}));
    // Four advances over three pictures end back at index 1, so the current path and description
    // are those of p1.jpg.
    EXPECT_EQ(m_sequence.GetCurrentPath(), Path("p1.jpg"));
    EXPECT_EQ(m_lastDescription, "picture 1");
}

TEST_F(PictureSequenceTest, TheIndexIsStoredForTheNextRun)
{
    MakeCatalogue(4);
    StartWith(-1, false);
    // From index 0, three advances show 1, 2 and 3, leaving 3 to be stored.
    Advance(3);
    m_sequence.StoreIndex();
    EXPECT_EQ(CSettingsStore::ReadInt(S::iIdexOfNextFile), 3);
    m_sequence.ReadStoredState();
    // Rereading the stored 3 with four pictures, the next advance wraps to 0.
    EXPECT_EQ(Advance(1), std::vector<int>{0});
}

TEST_F(PictureSequenceTest, RandomOrderFollowsTheGeneratorAndNeverRepeatsAPicture)
{
    MakeCatalogue(5);
    StartWith(2, true);
    // Seeding here and again before the run makes the test's draws and the sequence's draws start
    // from the same generator state.
    util::Random::Seed(7);
    // The same draws, made here: numbers modulo 5, skipping the current index.
    std::vector<int> expected;
    int index = 2;
    for (int i = 0; i < 40; ++i) {
        int drawn = index;
        // A draw equal to the current index is repeated, so no picture follows itself.
        while (drawn == index)
            drawn = util::Random::Next() % 5;
        expected.push_back(index = drawn);
    }
    util::Random::Seed(7);
    EXPECT_EQ(Advance(40), expected);
}

TEST_F(PictureSequenceTest, RandomOrderWithTwoAlternatesAndWithOneRepeats)
{
    MakeCatalogue(2);
    StartWith(-1, true);
    // With two pictures, never repeating forces strict alternation from start index 0.
    EXPECT_EQ(Advance(6), (std::vector<int>{1, 0, 1, 0, 1, 0}));

    MakeCatalogue(1);
    // The stored 1 equals the new count 1 and is kept, and every advance then shows picture 0, the
    // only one.
    StartWith(1, true); // from a run with two pictures
    EXPECT_EQ(m_sequence.GetIndex(), 1);
    EXPECT_EQ(Advance(3), (std::vector<int>{0, 0, 0}));
}

TEST_F(PictureSequenceTest, AVanishedPictureIsPassedOverAtTheNextAdvance)
{
    MakeCatalogue(4);
    StartWith(0, false);
    // The file is removed after loading, so the catalogue still lists p2.jpg.
    std::remove(Path("p2.jpg").c_str());
    EXPECT_EQ(Advance(1), std::vector<int>{1});
    // Moving onto the missing p2.jpg fails, yet the index reaches 2 while the current path stays
    // p1.jpg, so the next advance goes straight to 3.
    EXPECT_EQ(Advance(1), std::vector<int>{-1}); // the picture on screen stays
    EXPECT_EQ(m_sequence.GetIndex(), 2);
    EXPECT_EQ(m_sequence.GetCurrentPath(), Path("p1.jpg"));
    EXPECT_EQ(Advance(1), std::vector<int>{3});
}

TEST_F(PictureSequenceTest, EmptyCatalogueAndRefusedPictures)
{
    MakeCatalogue(0);
    StartWith(3, false);
    // With no pictures, AdvancePicture fails and the index does not move.
    EXPECT_EQ(m_sequence.GetIndex(), 0); // 3 is above the count 0
    EXPECT_FALSE(m_sequence.AdvancePicture());
    EXPECT_EQ(m_sequence.GetIndex(), 0);

    // The catalogue is reloaded under the existing sequence. Index 0 advances to 1, the callback
    // sees picture 1, and its refusal makes the advance fail.
    MakeCatalogue(2);
    m_accept = false;
    EXPECT_FALSE(m_sequence.AdvancePicture()); // the view could not show it
    EXPECT_EQ(m_lastShown, 1);
}

TEST_F(PictureSequenceTest, DescriptionsFollowTheSettingAtEveryAdvance)
{
    MakeCatalogue(3);
    StartWith(-1, false);
    Advance(1);
    EXPECT_EQ(m_lastDescription, "picture 1");
    // The description setting is read at each advance, not once at start, so switching it off
    // empties the next description.
    CSettingsStore::Write(S::bCheckDescription, 0);
    Advance(1);
    EXPECT_EQ(m_lastDescription, "");
}

TEST_F(PictureSequenceTest, EntriesWithoutPathOrDescriptionDoNotStopTheShow)
{
    dbtest::EntrySpec noPath = Entry("p0.jpg", 1);
    // Entry 0 has no file name; entry 1 has no description.
    noPath.n.reset();
    dbtest::EntrySpec noDescription = Entry("p1.jpg", 2);
    noDescription.d.reset();
    WriteCatalogue({noPath, noDescription});
    ASSERT_TRUE(m_catalogue.Load(CataloguePath()));
    StartWith(1, false);
    // From stored 1 with two entries, the first advance wraps to entry 0, which fails. The next
    // reaches entry 1 and shows it with an empty description.
    EXPECT_FALSE(m_sequence.AdvancePicture()); // entry 0 names no file
    EXPECT_TRUE(m_sequence.AdvancePicture());
    EXPECT_EQ(m_lastShown, 1);
    EXPECT_EQ(m_lastDescription, "");
}

}

// Another monitor's view shows some pictures: the sequence passes them over in
// catalogue order, in random order never back to the picture it came from, and
// keeps its drawn index when every other picture is taken.
TEST_F(PictureSequenceTest, PicturesShownElsewhereArePassedOver)
{
    std::vector<int> taken;
    // The predicate reads the picture number the same way as the show callback. It holds taken by
    // reference, so replacing taken in each case changes what it reports.
    m_sequence.SetShownElsewhere([&taken](const std::string& path) {
        const int number = std::stoi(path.substr(path.rfind('/') + 2));
        return std::find(taken.begin(), taken.end(), number) != taken.end();
    });
    struct Case {
        const char* name;
        int count;
        bool random;
        std::vector<int> taken;
        std::vector<int> shown;
    };
    // In catalogue order a taken picture is skipped for the next free one. For example, from 0
    // with {4, 0, 1} taken it shows 2, 3, then wraps past 4, 0 and 1 to 2. When all pictures are
    // taken, the order goes on as if none were. In random order, two pictures with 1 taken stay on
    // 0, and three with 2 taken alternate 1 and 0.
    const Case cases[] = {
        {"catalogue order skips one", 5, false, {2}, {1, 3, 4, 0, 1}},
        {"catalogue order skips a run and wraps", 5, false, {4, 0, 1}, {2, 3, 2, 3}},
        {"every other picture taken: the order goes on", 3, false, {0, 1, 2}, {1, 2, 0}},
        {"a single picture shows everywhere", 1, false, {0}, {0, 0}},
        {"random: two pictures, one taken, the other stays", 2, true, {1}, {0, 0, 0}},
        {"random: three pictures, one taken", 3, true, {2}, {1, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeCatalogue(c.count);
        taken = c.taken;
        // Catalogue cases start from -1, which also gives index 0; the seed follows StartWith so
        // each case draws the same numbers.
        StartWith(c.random ? 0 : -1, c.random);
        util::Random::Seed(3);
        EXPECT_EQ(Advance(static_cast<int>(c.shown.size())), c.shown);
    }
}

TEST_F(PictureSequenceTest, RandomOrderAvoidingPicturesNeverRepeatsAndNeverShowsATakenOne)
{
    MakeCatalogue(6);
    const std::vector<int> takenNumbers{1, 4};
    m_sequence.SetShownElsewhere([&takenNumbers](const std::string& path) {
        const int number = std::stoi(path.substr(path.rfind('/') + 2));
        return std::find(takenNumbers.begin(), takenNumbers.end(), number) != takenNumbers.end();
    });
    // Starting at 0 matches the initial previous below, so the first shown picture must differ
    // from 0 too.
    StartWith(0, true);
    util::Random::Seed(11);
    int previous = 0;
    // Across 200 random advances, no picture follows itself and neither taken picture, 1 or 4,
    // ever appears.
    for (int shown : Advance(200)) {
        EXPECT_NE(shown, previous);
        EXPECT_NE(shown, 1);
        EXPECT_NE(shown, 4);
        previous = shown;
    }
}
