/*
 * Tests CImageDatabase against a real temporary image folder through the DatabaseTest fixture. The
 * tests cover loading a missing, garbled or non-regular catalogue, and how saving orders, escapes
 * and replaces the file. They also cover how entries are added, queried and removed. The clean-up
 * calls Prune, RemoveStrayFiles, DropMissingFiles and DeleteAll are checked for which pictures
 * they delete, including that the sweep happens only in the program's own folders. Most tests
 * build their catalogue with WriteCatalogue and Entry, which also writes each picture, then assert
 * on the folder listing and the saved bytes.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include <gtest/gtest.h>

#include "DatabaseFixture.h"
#include "app/AppContext.h"
#include "database/CImageDatabase.h"
#include "database/CImageFolder.h"
#include "util/XML2_Element.h"
#include "util/XML2_Exception.h"
#include "util/Random.h"
#include "util/XML2_Reader.h"

namespace {

using database::CImageDatabase;
using dbtest::EntrySpec;
using testsupport::ReadFile;
using testsupport::WriteFile;
using util::xml::XML2_Element;

// The first line of every catalogue the program saves, the same as CatalogueXml writes.
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";

class ImageDatabaseTest : public dbtest::DatabaseTest {};

// Sorted file names of a folder, without the own-folder mark that SetUp leaves, so listings
// compare with plain vectors.
std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        if (item.path().filename() != database::CImageFolder::kOwnFolderMarkName)
            names.push_back(item.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(ImageDatabaseTest, NoCatalogueGivesAnEmptyOneThatSavesAsAnEmptyDatabase)
{
    CImageDatabase catalogue;
    ASSERT_TRUE(catalogue.Load(CataloguePath()));
    EXPECT_TRUE(catalogue.HasDocument());
    EXPECT_EQ(catalogue.GetCount(), 0);
    // On an empty catalogue, index 0 gives an empty string rather than the invalid_argument that a
    // bad index throws once entries exist.
    EXPECT_EQ(catalogue.GetExistingFile(0), "");
    EXPECT_TRUE(catalogue.Save(CataloguePath()));
    EXPECT_EQ(ReadCatalogue(), std::string(kDeclaration) + "<DATABASE/>");
    // The temporary file of the save is gone.
    EXPECT_EQ(FolderNames(Folder()), std::vector<std::string>{"pic_info.xml"});
}

TEST_F(ImageDatabaseTest, SaveSortsOldestFirstAndAnUnchangedCatalogueSavesTheSameBytes)
{
    // Written out of time order: c 300, a 100, b 200.
    WriteCatalogue({Entry("c.jpg", 300), Entry("a.jpg", 100), Entry("b.jpg", 200)});
    CImageDatabase catalogue;
    ASSERT_TRUE(catalogue.Load(CataloguePath()));
    ASSERT_TRUE(catalogue.Save(CataloguePath()));
    const std::string saved = ReadCatalogue();
    // Entry rewrites the same pictures, so sizes match and the expected text is the catalogue
    // sorted by ft.
    EXPECT_EQ(saved, dbtest::CatalogueXml({Entry("a.jpg", 100), Entry("b.jpg", 200), Entry("c.jpg", 300)}));

    // A catalogue written by one load reads back the same at the next.
    CImageDatabase next;
    ASSERT_TRUE(next.Load(CataloguePath()));
    EXPECT_EQ(next.GetCount(), 3);
    EXPECT_EQ(next.GetExistingFile(0), Path("a.jpg"));
    ASSERT_TRUE(next.Save(CataloguePath()));
    EXPECT_EQ(ReadCatalogue(), saved);
}

TEST_F(ImageDatabaseTest, TextsWithMarkupAndUmlautsSurviveSaveAndLoad)
{
    EntrySpec entry = Entry("a.jpg", 1094112000);
    // The description is written already escaped and carries one non-ASCII byte. Load must decode
    // the entities and keep the byte, and a save and reload must give the same text.
    entry.d = "Start in M\xFC" "nchen &amp; &quot;Monza&quot; &lt;2004&gt;";
    WriteCatalogue({entry});
    CImageDatabase catalogue;
    ASSERT_TRUE(catalogue.Load(CataloguePath()));
    EXPECT_EQ(catalogue.GetDescription(0), "Start in M\xFC" "nchen & \"Monza\" <2004>");
    ASSERT_TRUE(catalogue.Save(CataloguePath()));
    CImageDatabase again;
    ASSERT_TRUE(again.Load(CataloguePath()));
    EXPECT_EQ(again.GetDescription(0), "Start in M\xFC" "nchen & \"Monza\" <2004>");
}

TEST_F(ImageDatabaseTest, SavingKeepsThePermissionsOfTheCatalogue)
{
    WriteCatalogue({});
    // Save writes a new file, so the mode checked afterwards must have been carried over to it.
    chmod(CataloguePath().c_str(), 0640);
    CImageDatabase catalogue;
    ASSERT_TRUE(catalogue.Load(CataloguePath()));
    ASSERT_TRUE(catalogue.Save(CataloguePath()));
    struct stat info {};
    ASSERT_EQ(stat(CataloguePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(ImageDatabaseTest, AFailedSaveLeavesThePreviousCatalogueWhole)
{
    WriteCatalogue({Entry("a.jpg", 100)});
    const std::string before = ReadCatalogue();
    CImageDatabase catalogue;
    ASSERT_TRUE(catalogue.Load(CataloguePath()));
    // A folder in the way of the rename, and a folder that does not exist.
    std::filesystem::create_directories(Path("blocked/inner"));
    EXPECT_FALSE(catalogue.Save(Path("blocked")));
    EXPECT_FALSE(catalogue.Save(Path("missing/pic_info.xml")));
    EXPECT_EQ(ReadCatalogue(), before);
    // Neither failure leaves a temporary file behind.
    EXPECT_EQ(FolderNames(Folder()), (std::vector<std::string>{"a.jpg", "blocked", "pic_info.xml"}));
}

TEST_F(ImageDatabaseTest, GarbledCatalogueIsSetAsideAndReplacedByAnEmptyOneSilently)
{
    // A cut-off tag, binary bytes with NULs (the length keeps them in the string) and a mismatched
    // closing tag.
    for (const std::string& garbage : {std::string("<DATABASE><ENTRY d=\"x\""), std::string("\x89PNG\r\n\x1a\n\0\0", 10),
                                      std::string("<?xml version=\"1.0\"?>\n<DATABASE></ENTRY>")}) {
        WriteFile(CataloguePath(), garbage);
        CImageDatabase catalogue;
        EXPECT_TRUE(catalogue.Load(CataloguePath()));
        EXPECT_TRUE(catalogue.HasDocument());
        EXPECT_EQ(catalogue.GetCount(), 0);
        EXPECT_FALSE(CImageDatabase::IsRecovering());
        EXPECT_FALSE(Exists(CataloguePath()));
        // Each round sets aside its own garbage, so an earlier .bad file is replaced.
        EXPECT_EQ(ReadFile(CataloguePath() + ".bad"), garbage);
    }
    EXPECT_TRUE(m_services.messages.empty());
    EXPECT_TRUE(m_services.quitCodes.empty());
}

TEST_F(ImageDatabaseTest, GarbledCatalogueThatCannotBeRemovedIsRetriedOnceAndLeftAlone)
{
    // A link cannot be deleted through the folder, and a folder blocks the
    // renaming: the load tries once more, still fails to parse, and goes on
    // without a document, so nothing is written over the file.
    testsupport::TempDir outside;
    WriteFile(outside.file("garbled.xml"), "<DATABASE><ENTRY");
    // The catalogue path is a link to a garbled file outside the folder.
    ASSERT_EQ(symlink(outside.file("garbled.xml").c_str(), CataloguePath().c_str()), 0);
    // A non-empty directory at the .bad name blocks setting the file aside.
    std::filesystem::create_directories(CataloguePath() + ".bad/inner");
    CImageDatabase catalogue;
    EXPECT_TRUE(catalogue.Load(CataloguePath()));
    EXPECT_FALSE(catalogue.HasDocument());
    EXPECT_FALSE(CImageDatabase::IsRecovering());
    // With no document, Prune reports false and writes nothing.
    EXPECT_FALSE(catalogue.Prune());
    EXPECT_EQ(ReadFile(outside.file("garbled.xml")), "<DATABASE><ENTRY");
    EXPECT_TRUE(std::filesystem::is_symlink(CataloguePath()));
    EXPECT_TRUE(m_services.messages.empty());
}

TEST_F(ImageDatabaseTest, UnreadableCatalogueGivesNoDocumentAndIsNeverOverwritten)
{
    // Whatever stands where the catalogue should be and is no regular file: none
    // is waited for (a FIFO without writer would block an ordinary open), read
    // without end (a device) or replaced.
    struct Case {
        const char* what;
        // make puts the odd object at the path and stillThere checks it afterwards.
        void (*make)(const std::string& path);
        bool (*stillThere)(const std::filesystem::path& path);
    };
    const Case cases[] = {
        {"folder", [](const std::string& path) { std::filesystem::create_directory(path); },
         [](const std::filesystem::path& path) { return std::filesystem::is_directory(path); }},
        {"FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
         [](const std::filesystem::path& path) { return std::filesystem::is_fifo(path); }},
        {"link to a device", [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
         [](const std::filesystem::path& path) { return std::filesystem::is_symlink(path); }},
    };
    AddPicture("a.jpg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make(CataloguePath());
        CImageDatabase catalogue;
        EXPECT_TRUE(catalogue.Load(CataloguePath()));
        EXPECT_FALSE(catalogue.HasDocument());
        EXPECT_EQ(catalogue.GetCount(), 0);
        // Without a document, adding an entry fails even for a picture that exists.
        EXPECT_FALSE(catalogue.AddEntry("http://x/a.jpg", Path("a.jpg"), XML2_Element("JPG")));
        EXPECT_FALSE(catalogue.Save(CataloguePath()));
        catalogue.RemoveStrayFiles();
        EXPECT_FALSE(catalogue.Prune());
        EXPECT_TRUE(Exists(Path("a.jpg")));
        EXPECT_TRUE(c.stillThere(CataloguePath()));
        // Nothing is set aside as .bad, unlike a garbled regular file.
        EXPECT_FALSE(Exists(CataloguePath() + ".bad"));
        // Removes the object (for the link, not its target) so each case starts from a free path.
        std::filesystem::remove(CataloguePath());
    }
}

TEST_F(ImageDatabaseTest, AddEntryTakesItsFieldsFromTheOfferedPictureAndTheFile)
{
    // Two offered pictures. The first has group text, a time with a trailing x and a size
    // attribute; the second has none of these.
    const std::string list = "<LIST><ENTRY txt=\"Group text\"><S dir=\"2004\"><JPG n=\"a.jpg\" ft=\"1094112000x\" f=\"9\"/>"
                             "</S></ENTRY><ENTRY><S><JPG n=\"b.jpg\"/></S></ENTRY></LIST>";
    const auto root = util::xml::XML2_Reader().parse(list.data(), list.size());
    // Each pointer walks ENTRY, S, JPG.
    const XML2_Element* withText = root->getChild(0)->getChild(0)->getChild(0);
    const XML2_Element* withoutText = root->getChild(1)->getChild(0)->getChild(0);
    const std::string picture = AddPicture("2004_a.jpg");

    CImageDatabase catalogue;
    ASSERT_TRUE(catalogue.Load(CataloguePath()));
    ASSERT_TRUE(catalogue.AddEntry("http://pictures.test/bss/2004/a.jpg", picture, *withText));
    // Offered with a path to a file that does not exist.
    ASSERT_TRUE(catalogue.AddEntry("http://pictures.test/bss/b.jpg", Path("gone.jpg"), *withoutText));
    ASSERT_TRUE(catalogue.Save(CataloguePath()));

    const std::string size = std::to_string(ReadFile(picture).size());
    // d comes from the group's txt and is empty when that is missing. f is the file's real size,
    // not the offered 9, and 0 for the missing file. ft keeps the leading digits of 1094112000x.
    // The b entry sorts first with ft 0.
    EXPECT_EQ(ReadCatalogue(), std::string(kDeclaration) + "<DATABASE>"
              "<ENTRY d=\"\" f=\"0\" ft=\"0\" l=\"http://pictures.test/bss/b.jpg\" n=\"" + Path("gone.jpg") + "\"/>"
              "<ENTRY d=\"Group text\" f=\"" + size + "\" ft=\"1094112000\" l=\"http://pictures.test/bss/2004/a.jpg\" n=\""
              + picture + "\"/></DATABASE>");
    EXPECT_TRUE(catalogue.HasAddress("http://pictures.test/bss/2004/a.jpg"));
    // Addresses and file paths match only as spelt: a case change or a /./ segment is not found.
    EXPECT_FALSE(catalogue.HasAddress("http://pictures.test/bss/2004/A.jpg"));
    EXPECT_TRUE(catalogue.HasFile(picture));
    EXPECT_FALSE(catalogue.HasFile(Folder() + "/./2004_a.jpg"));
}

TEST_F(ImageDatabaseTest, EntryAccessorsReportMissingAttributesAndBadIndexes)
{
    EntrySpec noDescription = Entry("a.jpg", 1);
    noDescription.d.reset();
    EntrySpec noPath = Entry("b.jpg", 2);
    noPath.n.reset();
    // Three entries: one with no d, one with no n, and a c.jpg entry whose file was never written.
    WriteCatalogue({noDescription, noPath, Entry("c.jpg", 3, false)});
    CImageDatabase catalogue;
    ASSERT_TRUE(catalogue.Load(CataloguePath()));

    try {
        catalogue.GetDescription(0);
        FAIL() << "no exception";
    } catch (const util::XML2_Exception& error) {
        // The exception names the element path and the missing attribute.
        EXPECT_EQ(error.getElement(), "DATABASE.ENTRY");
        EXPECT_STREQ(error.what(), "Attribute not found: [d]");
    }
    EXPECT_EQ(catalogue.GetExistingFile(0), Path("a.jpg"));
    EXPECT_THROW(catalogue.GetExistingFile(1), util::XML2_Exception);
    EXPECT_EQ(catalogue.GetExistingFile(2), ""); // the file is gone
    for (const int bad : {-1, 3, 4, 1000})
        EXPECT_THROW(catalogue.GetExistingFile(bad), std::invalid_argument) << bad;
    EXPECT_THROW(catalogue.GetDescription(3), std::invalid_argument);
    EXPECT_THROW(catalogue.RemoveEntry(3), std::invalid_argument);
    // An entry without n cannot be removed: the call returns false and the count stays at three.
    EXPECT_FALSE(catalogue.RemoveEntry(1)); // no n: left alone
    EXPECT_EQ(catalogue.GetCount(), 3);
}

TEST_F(ImageDatabaseTest, RemoveEntryDeletesThePictureAndDropMissingFilesDeletesNothing)
{
    WriteCatalogue({Entry("a.jpg", 1), Entry("vanished.jpg", 2, false), Entry("b.jpg", 3)});
    CImageDatabase catalogue;
    ASSERT_TRUE(catalogue.Load(CataloguePath()));
    // Drops the entry whose file is gone without deleting any file; b.jpg moves up to index 1.
    catalogue.DropMissingFiles();
    ASSERT_EQ(catalogue.GetCount(), 2);
    EXPECT_EQ(catalogue.GetExistingFile(1), Path("b.jpg"));

    EXPECT_TRUE(catalogue.RemoveEntry(0));
    // Removing an entry deletes its picture and leaves the others.
    EXPECT_FALSE(Exists(Path("a.jpg")));
    EXPECT_TRUE(Exists(Path("b.jpg")));
    EXPECT_EQ(catalogue.GetCount(), 1);
}

TEST_F(ImageDatabaseTest, RemoveStrayFilesDeletesOnlyUnnamedJpegs)
{
    // b.JPG is named with an upper-case extension and kept. stray.jpg and STRAY2.Jpg are deleted
    // whatever the case of .jpg, while non-JPEG files, the .bad file included, stay.
    WriteCatalogue({Entry("a.jpg", 1), Entry("b.JPG", 2)});
    AddPicture("stray.jpg");
    AddPicture("STRAY2.Jpg");
    WriteFile(Path("readme.txt"), "keep");
    WriteFile(Path("pic_info.xml.bad"), "keep");
    CImageDatabase catalogue;
    ASSERT_TRUE(catalogue.Load(CataloguePath()));
    catalogue.RemoveStrayFiles();
    EXPECT_EQ(FolderNames(Folder()),
              (std::vector<std::string>{"a.jpg", "b.JPG", "pic_info.xml", "pic_info.xml.bad", "readme.txt"}));
}

// Pointed at a folder of the user's own photographs, the clean-up deletes none of
// them; it works only in the program's own folders.
TEST_F(ImageDatabaseTest, CleanUpRunsOnlyInTheProgramsOwnFolder)
{
    // Without the mark, the folder is not the program's own.
    std::remove(Path(database::CImageFolder::kOwnFolderMarkName).c_str());
    WriteCatalogue({Entry("a.jpg", 1)});
    AddPicture("holiday.jpg");
    const database::CImageFolder photos(Folder());
    EXPECT_FALSE(photos.IsOwnFolder());
    EXPECT_FALSE(photos.ClaimIfFreeOfPictures()); // it holds pictures: no mark
    CImageDatabase catalogue;
    ASSERT_TRUE(catalogue.Load(CataloguePath()));
    catalogue.RemoveStrayFiles();
    // The list shows the catalogue lock file left by DeleteAll and holiday.jpg kept by both
    // sweeps; only a.jpg, which the catalogue names, is gone.
    CImageDatabase::DeleteAll(); // only the catalogued picture goes
    EXPECT_EQ(FolderNames(Folder()),
              (std::vector<std::string>{".zandoro-catalogue.lock", "holiday.jpg", "pic_info.xml"}));

    // A mark that is a link does not count.
    std::filesystem::create_symlink(CataloguePath(), Path(database::CImageFolder::kOwnFolderMarkName));
    EXPECT_FALSE(photos.IsOwnFolder());

    // The program's default folder keeps its clean-up without a mark.
    const std::string own = app::AppContext::DefaultDatabaseFolderPath();
    std::filesystem::create_directories(own);
    WriteFile(own + "/leftover.jpg", dbtest::MakeJpeg());
    CImageDatabase ownCatalogue;
    ASSERT_TRUE(ownCatalogue.Load(own + "/pic_info.xml"));
    ownCatalogue.RemoveStrayFiles();
    EXPECT_FALSE(Exists(own + "/leftover.jpg"));
    // The clean-up there does not create the mark.
    EXPECT_FALSE(Exists(own + "/" + database::CImageFolder::kOwnFolderMarkName));
    std::filesystem::remove_all(own);
}

TEST_F(ImageDatabaseTest, AGarbledCatalogueCostsItsPicturesAtTheNextCleanUp)
{
    // Once the catalogue is unreadable nothing names the pictures any more.
    AddPicture("a.jpg");
    WriteFile(CataloguePath(), "<DATABASE><ENTRY");
    CImageDatabase catalogue;
    ASSERT_TRUE(catalogue.Load(CataloguePath()));
    // Load sets the garbled file aside and Prune saves an empty catalogue, so RemoveStrayFiles
    // sees a.jpg as unnamed.
    catalogue.Prune();
    catalogue.RemoveStrayFiles();
    EXPECT_FALSE(Exists(Path("a.jpg")));
    EXPECT_EQ(ReadCatalogue(), std::string(kDeclaration) + "<DATABASE/>");
    EXPECT_EQ(ReadFile(CataloguePath() + ".bad"), "<DATABASE><ENTRY");
}

TEST_F(ImageDatabaseTest, PickRandomFileDrawsFromTheProgramsGenerator)
{
    // With no catalogue in the folder there is nothing to pick.
    EXPECT_EQ(CImageDatabase::PickRandomFile(), "");

    WriteCatalogue({Entry("a.jpg", 1), Entry("b.jpg", 2), Entry("c.jpg", 3)});
    util::Random::Seed(42);
    // Seeding twice with 42 makes PickRandomFile draw the same number as this one. Entries sorted
    // by ft map 0, 1, 2 to a, b, c.
    const int expected = util::Random::Next() % 3;
    util::Random::Seed(42);
    EXPECT_EQ(CImageDatabase::PickRandomFile(), Path(std::string(1, static_cast<char>('a' + expected)) + ".jpg"));
    EXPECT_TRUE(m_services.messages.empty());
}

TEST_F(ImageDatabaseTest, DeleteAllDeletesEveryPictureButLeavesTheCatalogueAsPruned)
{
    const EntrySpec a = Entry("a.jpg", 1);
    const EntrySpec b = Entry("b.jpg", 2);
    WriteCatalogue({a, b, Entry("vanished.jpg", 3, false)});
    AddPicture("stray.jpg");
    WriteFile(Path("readme.txt"), "keep");
    // Deletes every picture, catalogued or stray; readme.txt stays.
    CImageDatabase::DeleteAll();
    // The catalogue lock file stays: it is the folder's, not a picture.
    EXPECT_EQ(FolderNames(Folder()), (std::vector<std::string>{".zandoro-catalogue.lock", "pic_info.xml", "readme.txt"}));
    // The catalogue keeps a and b but drops the vanished entry, as after a prune, so the saved
    // entries name files that are gone.
    EXPECT_EQ(ReadCatalogue(), dbtest::CatalogueXml({a, b}));
    CImageDatabase reloaded;
    ASSERT_TRUE(reloaded.Load(CataloguePath()));
    reloaded.DropMissingFiles();
    // Reloading and dropping missing files leaves no entries.
    EXPECT_EQ(reloaded.GetCount(), 0);
}

}
