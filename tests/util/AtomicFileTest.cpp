/*
 * Tests the util functions that write a file under a temporary name and then rename it. The tests
 * cover the final content, mode and folder contents, the order of the fsync calls as seen through
 * SyncRecorder, and what stays behind after failures. They also cover the lower-level pair that
 * creates a flushed temporary file in a folder descriptor and renames it only onto a free name.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/SyncRecorder.h"
#include "support/TempDir.h"
#include "util/AtomicFile.h"

namespace {

// The names are sorted so that comparisons don't depend on directory order. A leftover temporary
// file shows up as an extra name.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const std::string& path)
{
    struct stat info {};
    // Masks the mode down to the permission, setuid, setgid and sticky bits, dropping the file
    // type. Returns 0 when stat fails, a value no case expects.
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// Owns a descriptor opened with O_DIRECTORY, so the *At functions can work relative to the folder.
// The descriptor is closed when the object goes.
class FolderDescriptor {
public:
    explicit FolderDescriptor(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY)) {}
    ~FolderDescriptor() { ::close(m_fd); }
    FolderDescriptor(const FolderDescriptor&) = delete;
    FolderDescriptor& operator=(const FolderDescriptor&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

}

// Both ways of filling the file, over a new name and over an old file: the content
// and the permissions are the new ones, and nothing else stays in the folder.
TEST(AtomicFile, ReplaceWritesTheWholeFileWithItsModeAndLeavesNothingBehind)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("target");
    struct Case {
        const char* name;
        bool existing;
        bool throughPath;
        mode_t mode;
    };
    // Covers each combination of a new or existing target with plain bytes or a filler callback.
    // Each case passes its own mode, and the check compares that mode exactly.
    const Case cases[] = {
        {"new, bytes", false, false, 0600},
        {"old, bytes", true, false, 0644},
        {"new, filler", false, true, 0640},
        {"old, filler", true, true, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no target file; remove just returns false when nothing is there.
        std::filesystem::remove(path);
        if (c.existing)
            testsupport::WriteFile(path, "an older and much longer content");
        std::string error;
        // The filler variant is handed the temporary path and writes the file itself; the other
        // variant writes the given bytes.
        const bool replaced = c.throughPath
                                  ? util::ReplaceFile(
                                        path, c.mode,
                                        [](const std::string& temporary) { testsupport::WriteFile(temporary, "new"); },
                                        error)
                                  : util::ReplaceFile(path, c.mode, std::string_view("new"), error);
        EXPECT_TRUE(replaced) << error;
        EXPECT_EQ(testsupport::ReadFile(path), "new");
        EXPECT_EQ(ModeOf(path), c.mode);
        // No temporary file may be left next to the target.
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"target"});
    }
}

// The file is flushed under its temporary name, so before the rename, and the
// folder after it.
TEST(AtomicFile, ReplaceFlushesTheFileBeforeTheRenameAndTheFolder)
{
    testsupport::TempDir dir;
    // Made canonical because the recorded paths come from /proc links, which are fully resolved,
    // for example when the temporary root lies behind a symlink.
    const std::string folder = std::filesystem::canonical(dir.path()).string();
    const testsupport::SyncRecorder syncs;
    std::string error;
    ASSERT_TRUE(util::ReplaceFile(dir.file("target"), 0600, std::string_view("new"), error)) << error;
    const std::vector<std::string> paths = syncs.Paths();
    // Exactly two flushes are expected: one for the file and one for the folder. An extra flush
    // fails here.
    ASSERT_EQ(paths.size(), 2u);
    // rfind at position 0 is a prefix test. It shows the file was flushed while still named
    // "target." plus a suffix, which means before the rename.
    EXPECT_EQ(paths[0].rfind(folder + "/target.", 0), 0u) << paths[0];
    // The second flush is of the folder, which holds the rename.
    EXPECT_EQ(paths[1], folder);
}

TEST(AtomicFile, AFailedReplaceKeepsTheOldFile)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("target");
    testsupport::WriteFile(path, "old");
    std::string error;
    // An exception from the filler leaves ReplaceFile unchanged, and the Names check below shows
    // the temporary file is gone afterwards.
    EXPECT_THROW(util::ReplaceFile(
                     path, 0600, [](const std::string&) { throw std::runtime_error("encoder failed"); }, error),
                 std::runtime_error);
    EXPECT_EQ(testsupport::ReadFile(path), "old");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"target"});

    // A folder in the way of the name: the rename fails and says which file.
    std::filesystem::create_directory(dir.file("taken"));
    // Renaming a file onto a folder fails, so ReplaceFile returns false with the target path in
    // its message. The Names check shows no temporary file remains.
    EXPECT_FALSE(util::ReplaceFile(dir.file("taken"), 0600, std::string_view("new"), error));
    EXPECT_NE(error.find("Replacing " + dir.file("taken")), std::string::npos) << error;
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"taken", "target"}));

    // A missing parent folder already fails when the temporary file is created, so the message
    // names the folder rather than the file.
    EXPECT_FALSE(util::ReplaceFile(dir.file("missing/target"), 0600, std::string_view("new"), error));
    EXPECT_NE(error.find("Creating a file in " + dir.file("missing")), std::string::npos) << error;
}

// The two steps of the variant that never replaces: a flushed temporary file, then
// a name only when no file has it.
TEST(AtomicFile, TheTemporaryFileTakesOnlyAFreeName)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.file("taken.jpg"), "someone else's");
    const FolderDescriptor folder(dir.path());
    const testsupport::SyncRecorder syncs;
    std::string error;
    // According to the checks below, the returned name is the prefix plus 16 characters, created
    // inside the folder and flushed once before the call returns.
    const std::string temporary = util::WriteTemporaryFileAt(folder.fd(), ".part-", "picture", error);
    ASSERT_FALSE(temporary.empty()) << error;
    EXPECT_EQ(temporary.rfind(".part-", 0), 0u);
    EXPECT_EQ(temporary.size(), std::string(".part-").size() + 16);
    // The only flush so far is of the new file itself, recorded under its temporary name.
    ASSERT_EQ(syncs.Paths().size(), 1u);
    EXPECT_EQ(std::filesystem::path(syncs.Paths()[0]).filename(), temporary);

    // errno is cleared first, so an EEXIST seen next must come from this call.
    errno = 0;
    // The taken target keeps its content and the temporary file keeps its own name, so a caller
    // can try another name.
    EXPECT_FALSE(util::RenameWithoutReplacingAt(folder.fd(), temporary, "taken.jpg"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(testsupport::ReadFile(dir.file("taken.jpg")), "someone else's");
    EXPECT_EQ(testsupport::ReadFile(dir.file(temporary)), "picture");

    EXPECT_TRUE(util::RenameWithoutReplacingAt(folder.fd(), temporary, "free.jpg"));
    EXPECT_EQ(testsupport::ReadFile(dir.file("free.jpg")), "picture");
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"free.jpg", "taken.jpg"}));
    // The total of two means the failed rename added no flush and the successful one added exactly
    // one.
    EXPECT_EQ(syncs.Paths().size(), 2u) << "the folder is flushed after the rename";

    // An invalid folder descriptor gives an empty name and a message rather than an exception.
    EXPECT_TRUE(util::WriteTemporaryFileAt(-1, ".part-", "picture", error).empty());
    EXPECT_FALSE(error.empty());
}
