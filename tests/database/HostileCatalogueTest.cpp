// Hand-edited and hostile catalogues: whatever an entry says, the database opens
// and deletes nothing outside the image folder and never crashes.
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "DatabaseFixture.h"
#include "database/CImageDatabase.h"
#include "util/XML2_Reader.h"

namespace {

using database::CImageDatabase;
using dbtest::EntrySpec;
using testsupport::ReadFile;
using testsupport::WriteFile;

// Adds a second temporary folder outside the image folder holding victim.jpg. Inside the image
// folder it places two things that are not pictures of its own: a link named link.jpg pointing to
// the victim, and a directory named folder.jpg.
class HostileCatalogueTest : public dbtest::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        WriteFile(m_outside.file("victim.jpg"), "precious");
        symlink(m_outside.file("victim.jpg").c_str(), Path("link.jpg").c_str());
        std::filesystem::create_directory(Path("folder.jpg"));
    }

    // Entries that name files the database does not own, oldest first.
    std::vector<EntrySpec> HostileEntries()
    {
        // The outside folder's own name, used to reach the victim through a path that starts in
        // the image folder and climbs out with ..
        const std::string outsideName = std::filesystem::path(m_outside.path()).filename().string();
        std::vector<EntrySpec> entries;
        // Seven ways to name a file the database does not own: a climbing relative path, the
        // absolute outside path, the link, the directory, the catalogue itself, a bare name and an
        // empty name.
        for (const std::string& path : {Folder() + "/../" + outsideName + "/victim.jpg", m_outside.file("victim.jpg"),
                                        Path("link.jpg"), Path("folder.jpg"), CataloguePath(), std::string("victim.jpg"),
                                        std::string("")}) {
            EntrySpec entry;
            entry.f = "8";
            // ft and l come from the index, so the entries run oldest first and every address
            // differs.
            entry.ft = std::to_string(entries.size());
            entry.l = "http://pictures.test/" + std::to_string(entries.size());
            entry.n = path;
            entries.push_back(entry);
        }
        return entries;
    }

    void ExpectNothingOutsideTouched()
    {
        // The link itself must still be there; Exists uses lstat, so this checks the link, not its
        // target.
        EXPECT_EQ(ReadFile(m_outside.file("victim.jpg")), "precious");
        EXPECT_TRUE(Exists(Path("link.jpg")));
        EXPECT_TRUE(std::filesystem::is_directory(Path("folder.jpg")));
    }

    testsupport::TempDir m_outside;
};

TEST_F(HostileCatalogueTest, EntriesNamingForeignFilesAreDroppedAndTheirFilesKept)
{
    std::vector<EntrySpec> entries = HostileEntries();
    entries.push_back(Entry("mine.jpg", 100));
    WriteCatalogue(entries);
    CImageDatabase catalogue;
    ASSERT_TRUE(catalogue.Load(CataloguePath()));
    // i + 1 stops before the final entry, the only one naming a picture of the folder; every
    // hostile entry reports no existing file.
    for (int i = 0; i + 1 < catalogue.GetCount(); ++i)
        EXPECT_EQ(catalogue.GetExistingFile(i), "") << i;

    catalogue.Prune();
    ASSERT_EQ(catalogue.GetCount(), 1);
    EXPECT_EQ(catalogue.GetExistingFile(0), Path("mine.jpg"));
    catalogue.RemoveStrayFiles();
    ExpectNothingOutsideTouched();
    EXPECT_TRUE(Exists(Path("mine.jpg")));
}

TEST_F(HostileCatalogueTest, RemovingEntriesNamingForeignFilesDeletesNone)
{
    WriteCatalogue(HostileEntries());
    CImageDatabase catalogue;
    ASSERT_TRUE(catalogue.Load(CataloguePath()));
    // Each removal reports success though it deletes no file, and the catalogue file that an entry
    // named stays.
    while (catalogue.GetCount() > 0)
        ASSERT_TRUE(catalogue.RemoveEntry(0));
    ExpectNothingOutsideTouched();
    EXPECT_TRUE(Exists(CataloguePath()));

    // The same through the limits and DeleteAll.
    WriteCatalogue(HostileEntries());
    // With a limit of one picture set, DeleteAll runs over the same foreign entries.
    SetImagesSetting("iDownloadImagesMax", 1);
    CImageDatabase::DeleteAll();
    ExpectNothingOutsideTouched();
}

TEST_F(HostileCatalogueTest, DuplicateEntriesKeepTheirSharedFileUntilTheLastGoes)
{
    EntrySpec older = Entry("a.jpg", 100);
    EntrySpec newer = older;
    newer.ft = "200";
    EntrySpec otherSpelling = older;
    otherSpelling.ft = "300";
    // Three entries now name a.jpg, one of them through /./. Under the limit of one, Prune keeps a
    // single entry, and the file stays until RemoveEntry takes that last entry.
    otherSpelling.n = Folder() + "/./a.jpg";
    WriteCatalogue({older, newer, otherSpelling});
    SetImagesSetting("iDownloadImagesMax", 1);

    CImageDatabase catalogue;
    ASSERT_TRUE(catalogue.Load(CataloguePath()));
    EXPECT_TRUE(catalogue.Prune());
    ASSERT_EQ(catalogue.GetCount(), 1);
    EXPECT_TRUE(Exists(Path("a.jpg")));
    catalogue.RemoveStrayFiles();
    EXPECT_TRUE(Exists(Path("a.jpg")));
    EXPECT_TRUE(catalogue.RemoveEntry(0));
    EXPECT_FALSE(Exists(Path("a.jpg")));
}

TEST_F(HostileCatalogueTest, MissingAttributesNeitherCrashNorHideOtherEntries)
{
    EntrySpec bare; // no attribute at all
    // EntrySpec has a default description, so reset is needed for an entry with no attributes.
    bare.d.reset();
    EntrySpec noAddress = Entry("a.jpg", 50);
    noAddress.l.reset();
    EntrySpec noTime = Entry("b.jpg", 0);
    noTime.ft.reset();
    EntrySpec noSize = Entry("c.jpg", 70);
    noSize.f.reset();
    EntrySpec noPath = Entry("d.jpg", 80);
    noPath.n.reset();
    const EntrySpec last = Entry("e.jpg", 90);
    WriteCatalogue({bare, noAddress, noTime, noSize, noPath, last});

    CImageDatabase catalogue;
    ASSERT_TRUE(catalogue.Load(CataloguePath()));
    EXPECT_TRUE(catalogue.HasAddress(*last.l));
    EXPECT_TRUE(catalogue.HasFile(*last.n));
    // Entries without l do not match an empty address.
    EXPECT_FALSE(catalogue.HasAddress(""));
    // Sorted by time, the order is bare and b.jpg (both 0), a.jpg (50), c.jpg (70), d.jpg (80),
    // e.jpg (90), so index 2 is a.jpg.
    catalogue.SortByTime();
    // Without ft an entry counts as published at 0, the oldest.
    EXPECT_EQ(catalogue.GetExistingFile(2), Path("a.jpg"));

    catalogue.Prune(); // the entries without a file path go
    // Six entries less bare and the one without n leave four.
    EXPECT_EQ(catalogue.GetCount(), 4);
    catalogue.RemoveStrayFiles(); // d.jpg is named by no usable entry
    EXPECT_FALSE(Exists(Path("d.jpg")));
    EXPECT_TRUE(Exists(Path("c.jpg")));
}

TEST_F(HostileCatalogueTest, AnEntryOfManyAttributesKeepsThemAllThroughPruneAndSave)
{
    // The shape that once cost the square of the attribute count; the benchmark
    // times a 4 MB one.
    std::string entry = "<ENTRY f=\"8\" ft=\"1\" n=\"" + AddPicture("a.jpg") + "\"";
    // 20000 extra attributes a0..a19999 after f, ft and n, 20003 in all.
    for (int i = 0; i < 20000; ++i)
        entry += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    WriteFile(CataloguePath(), "<DATABASE>" + entry + "/></DATABASE>");

    CImageDatabase catalogue;
    ASSERT_TRUE(catalogue.Load(CataloguePath()));
    catalogue.Prune();
    // The saved file is parsed on its own, so the checks see what Prune wrote to disk, sorted
    // unlike the file as written.
    const auto root = util::xml::XML2_Reader().parseFile(CataloguePath());
    ASSERT_EQ(root->getChildCount(), 1);
    const util::xml::XML2_Element& saved = *root->getChild(0);
    EXPECT_EQ(saved.getAttributeCount(), 20003);
    EXPECT_EQ(saved.getAttribute("a12345"), "12345");
    std::string previous;
    for (const util::xml::XML2_Attribute& attribute : saved.attributes()) {
        // Names must rise strictly in string order, starting from the empty string: a0, a1, a10,
        // ... then f, ft, n.
        EXPECT_LT(previous, attribute.getName());
        previous = attribute.getName();
    }
}

TEST_F(HostileCatalogueTest, AbsurdNumbersAndForeignElementsAreHandled)
{
    EntrySpec huge = Entry("a.jpg", 0);
    huge.ft = "999999999999999999999999";
    huge.f = "99999999999999999999";
    EntrySpec negative = Entry("b.jpg", 0);
    negative.ft = "-999999999999999999999";
    negative.f = "-99999999999999999999";
    EntrySpec words = Entry("c.jpg", 0);
    words.ft = "soon";
    words.f = "big";
    std::string xml = dbtest::CatalogueXml({huge, negative, words});
    // The foreign OTHER element names d.jpg and wraps an ENTRY of its own; it goes just before the
    // closing tag.
    xml.insert(xml.rfind("</DATABASE>"), "<OTHER n=\"" + Path("d.jpg") + "\"><ENTRY/></OTHER>");
    AddPicture("d.jpg");
    WriteFile(CataloguePath(), xml);

    // Each limit is switched on alone, then off again. Load reads the file the previous Prune
    // saved, so the second round starts from the first round's result.
    for (const char* limit : {"bCheckDownloadImagesMaxMB", "bCheckDeleteImagesOlderThan"}) {
        SetImagesSetting(limit, 1);
        CImageDatabase catalogue;
        ASSERT_TRUE(catalogue.Load(CataloguePath()));
        catalogue.Prune();
        EXPECT_LE(catalogue.GetCount(), 4);
        SetImagesSetting(limit, 0);
    }
    // An entry with text and children of its own is kept as it stands.
    WriteFile(CataloguePath(), "<DATABASE><ENTRY n=\"" + Path("e.jpg") + "\">text<X/></ENTRY></DATABASE>");
    AddPicture("e.jpg");
    CImageDatabase catalogue;
    ASSERT_TRUE(catalogue.Load(CataloguePath()));
    ASSERT_TRUE(catalogue.Save(CataloguePath()));
    // The expected bytes put the child element before the text.
    EXPECT_EQ(ReadCatalogue(), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<DATABASE><ENTRY n=\"" + Path("e.jpg")
                                   + "\"><X/>text</ENTRY></DATABASE>");
}

}
