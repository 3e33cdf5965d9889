/*
 * Checks which paths CImageFolder accepts as its own. A path counts only if it resolves to a
 * regular file directly inside the folder, however it is spelled. Links, directories, files
 * outside the folder, and relative or empty paths are refused. SetUp builds the folder with a
 * picture, the catalogue, and a directory and a link named like pictures, plus an outside
 * directory holding a victim file and a link back to the folder. HoldsPicture differs from
 * HoldsFile only for the catalogue, and the delete tests confirm that refused paths are left
 * untouched on disk.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "DatabaseFixture.h"
#include "database/CImageFolder.h"

namespace {

using database::CImageFolder;
using testsupport::ReadFile;
using testsupport::WriteFile;

class ImageFolderTest : public dbtest::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        std::filesystem::create_directories(m_outside.path() + "/sub");
        WriteFile(m_outside.file("victim.jpg"), "precious");
        AddPicture("a.jpg");
        WriteFile(CataloguePath(), "<DATABASE/>");
        // A directory whose name ends in .jpg, so the extension alone is shown not to make a
        // picture.
        std::filesystem::create_directory(Path("folder.jpg"));
        // link.jpg sits inside the folder but targets the outside victim, so a check that followed
        // links would accept it; alias is the reverse, an outside path that resolves into the
        // folder.
        symlink(m_outside.file("victim.jpg").c_str(), Path("link.jpg").c_str());
        symlink(Folder().c_str(), m_outside.file("alias").c_str());
    }

    testsupport::TempDir m_outside;
};

TEST_F(ImageFolderTest, HoldsOnlyRegularFilesDirectlyInside)
{
    const CImageFolder folder(Folder());
    struct Case {
        std::string path;
        bool holdsFile;
        bool holdsPicture;
    };
    const std::string outside = m_outside.path();
    // Each row gives the expected HoldsFile and HoldsPicture answers. Spellings through ".", "//",
    // "..", a directory and the alias all resolve to a.jpg and pass, while the folder itself, its
    // parent and the victim reached through ".." do not.
    const Case cases[] = {
        {Path("a.jpg"), true, true},
        {Folder() + "/./a.jpg", true, true},
        {Folder() + "//a.jpg", true, true},
        {outside + "/alias/a.jpg", true, true}, // the folder through a link
        {Folder() + "/../" + std::filesystem::path(Folder()).filename().string() + "/a.jpg", true, true},
        {CataloguePath(), true, false},
        {Path("missing.jpg"), false, false},
        {Path("folder.jpg"), false, false},
        {Path("link.jpg"), false, false},
        {outside + "/victim.jpg", false, false},
        {Folder() + "/../" + std::filesystem::path(outside).filename().string() + "/victim.jpg", false, false},
        {Folder() + "/folder.jpg/../a.jpg", true, true},
        {Folder(), false, false},
        {Folder() + "/", false, false},
        {Folder() + "/..", false, false},
        {"a.jpg", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(folder.HoldsFile(c.path), c.holdsFile) << c.path;
        EXPECT_EQ(folder.HoldsPicture(c.path), c.holdsPicture) << c.path;
    }
    // A default-constructed folder holds no file, even one that exists.
    EXPECT_FALSE(CImageFolder().HoldsFile(Path("a.jpg")));
}

TEST_F(ImageFolderTest, DeletesOnlyItsOwnPicturesAndNeverFollowsALink)
{
    const CImageFolder folder(Folder());
    // Each refused delete must return false and leave its target in place; the victim's content is
    // read back, not just its existence.
    EXPECT_FALSE(folder.DeletePicture(m_outside.file("victim.jpg")));
    EXPECT_FALSE(folder.DeletePicture(Path("link.jpg")));
    EXPECT_FALSE(folder.DeletePicture(Path("folder.jpg")));
    EXPECT_FALSE(folder.DeletePicture(CataloguePath()));
    EXPECT_EQ(ReadFile(m_outside.file("victim.jpg")), "precious");
    EXPECT_TRUE(Exists(Path("link.jpg")));
    EXPECT_TRUE(Exists(Path("folder.jpg")));
    EXPECT_TRUE(Exists(CataloguePath()));

    EXPECT_TRUE(folder.DeletePicture(Path("a.jpg")));
    EXPECT_FALSE(Exists(Path("a.jpg")));
    // A second delete of the same picture fails because the file is gone.
    EXPECT_FALSE(folder.DeletePicture(Path("a.jpg")));
}

TEST_F(ImageFolderTest, ListsJpegFilesOfAnyCaseButNoLinksOrFolders)
{
    AddPicture("B.JPG");
    AddPicture("c.Jpg");
    WriteFile(Path("notes.txt"), "x");
    WriteFile(Path("d.jpeg"), "x");
    // The listing has no fixed order, so it is sorted before comparing. The link, the directory,
    // d.jpeg and notes.txt are left out, while .jpg in any letter case is listed.
    std::vector<std::string> listed = CImageFolder(Folder()).ListJpegFiles();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{Path("B.JPG"), Path("a.jpg"), Path("c.Jpg")}));
    // A folder that does not exist lists nothing rather than failing.
    EXPECT_TRUE(CImageFolder(Path("missing")).ListJpegFiles().empty());
}

}
