/*
 * Checks util's folder lookups against the environment set up by the test main. It also covers the
 * running executable's path, existence checks with wildcards, the difference between a taken path
 * and a regular file, and reading the version block of the program file.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "util/CFileVersionInfo.h"
#include "util/Folders.h"

TEST(Folders, UserFoldersFollowTheXdgVariables)
{
    // main points these variables at folders under its private home. Both the data folder and the
    // Windows folder map to the data home, and the temp folder is the cache home with a trailing
    // slash.
    const std::string data = std::getenv("XDG_DATA_HOME");
    const std::string cache = std::getenv("XDG_CACHE_HOME");
    EXPECT_EQ(util::GetAppDataFolder(), data);
    EXPECT_EQ(util::GetWindowsFolder(), data);
    EXPECT_EQ(util::GetTempFolder(), cache + "/");
}

TEST(Folders, ModuleFileIsTheRunningProgram)
{
    const std::string path = util::GetModuleFilePath();
    // The file name is the test executable's, so this check holds only in that program. The long
    // form is the fully resolved path.
    EXPECT_EQ(std::filesystem::path(path).filename(), "zandoro_util_tests");
    EXPECT_EQ(util::GetLongModuleFilePath(), std::filesystem::canonical(path).string());
}

TEST(Folders, FileExistsWithWildcards)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.file("Pic1.JPG"), "x");
    std::filesystem::create_directory(dir.file("sub"));
    struct Case {
        std::string path;
        bool exists;
    };
    // A path without wildcards is looked up exactly, so a different case misses. With * or ?,
    // matching ignores case, as "*.jpg" finding Pic1.JPG shows. A folder counts as existing, and
    // the empty string never does.
    const Case cases[] = {
        {dir.file("Pic1.JPG"), true},     {dir.file("pic1.jpg"), false}, {dir.file("*.jpg"), true},
        {dir.file("P?c1.*"), true},       {dir.file("*.bmp"), false},    {dir.path(), true},
        {dir.file("su*"), true},          {dir.file("*/x"), false},      {dir.file("missing"), false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(util::FileExists(c.path), c.exists) << c.path;
}

TEST(Folders, PathIsTakenAndIsRegularFile)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.file("file"), "x");
    std::filesystem::create_directory(dir.file("sub"));
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink(dir.file("file"), dir.file("link"));
    std::filesystem::create_symlink(dir.file("missing"), dir.file("dangling"));
    struct Case {
        std::string path;
        bool taken;
        bool regular;
    };
    // "Taken" follows links, so a dangling link counts as free, and a path running through a file
    // is not taken. "Regular" also follows links, so a link to a file counts, while a folder, a
    // FIFO or a device does not.
    const Case cases[] = {
        {dir.file("file"), true, true},
        {dir.file("link"), true, true},
        {dir.file("sub"), true, false},
        {dir.file("fifo"), true, false},
        {"/dev/null", true, false},
        {dir.file("missing"), false, false},
        {dir.file("dangling"), false, false},
        {dir.file("file/below"), false, false}, // a file where a folder should be
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(util::PathIsTaken(c.path), c.taken) << c.path;
        EXPECT_EQ(util::IsRegularFile(c.path), c.regular) << c.path;
    }
}

TEST(VersionInfo, ProgramBlockHoldsNameAndVersionWithCommas)
{
    // Before Load, a lookup gives an empty string rather than failing.
    util::CFileVersionInfo info;
    EXPECT_EQ(info.GetValue("ProductName"), "");
    ASSERT_TRUE(info.Load(util::GetModuleFilePath()));
    // The translation read from the block is GetValue's default. Passing it explicitly gives the
    // same value, and passing a different one gives nothing.
    EXPECT_EQ(info.GetTranslation(), 0x040904B0u);
    EXPECT_EQ(info.GetValue("ProductName"), "Zandoro Saver");
    EXPECT_EQ(info.GetValue("ProductVersion"), "1, 0, 0, 0");
    EXPECT_EQ(info.GetValue("ProductVersion", 0x040904B0), "1, 0, 0, 0");
    EXPECT_EQ(info.GetValue("ProductVersion", 0x04070000), "");
    EXPECT_EQ(info.GetValue("NoSuchValue"), "");
}

TEST(VersionInfo, OtherFilesHaveNoBlock)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.file("other"), "MZ");
    util::CFileVersionInfo info;
    ASSERT_TRUE(info.Load(util::GetModuleFilePath()));
    // A failed Load clears what the earlier successful Load read, so old values don't survive it.
    // A two-byte file holding only MZ is not enough to load.
    EXPECT_FALSE(info.Load(dir.file("other")));
    EXPECT_EQ(info.GetValue("ProductName"), "");
    EXPECT_FALSE(info.Load(dir.file("missing")));
}
