/*
 * Decides whether a path names a regular file directly inside the image folder, and does every
 * listing, deletion, temporary write and rename there through a descriptor of the folder's
 * resolved real path. HoldsFile is the gate: it requires the real parent folder to equal
 * RealFolder() and checks the name without following a final link. HoldsPicture adds the
 * catalogue-name test, and DeleteFile repeats the file check on a freshly opened descriptor before
 * unlinkat. New pictures arrive in two calls, WriteTemporaryFile then CommitTemporaryFile, and
 * RemoveTemporaryFiles clears leftovers carrying the temporary prefix.
 */
#include "database/CImageFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "app/AppContext.h"
#include "util/AtomicFile.h"
#include "util/Folders.h"
#include "util/ThumbnailCachePath.h"

namespace database {

namespace {

// The folder part and the name part of `path`, split at its last "/".
struct SplitPath {
    std::string folder;
    std::string name;
};

SplitPath Split(const std::string& path)
{
    return {util::FolderOfPath(path), util::FileNameOfPath(path)};
}

// The path with every link, "." and ".." resolved; empty when it does not exist.
std::string RealPath(const std::string& path)
{
    // realpath with a null buffer allocates its result, which the unique_ptr releases with free; a
    // null result (missing path or any error) becomes an empty string, which callers read as "not
    // there".
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

// The name is looked up relative to the open folder without following a final link, so a link to a
// regular file answers false; a failed lookup, including a missing name, also answers false.
bool IsRegularFileAt(int folderFd, const std::string& name)
{
    struct stat info {};
    if (fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    return S_ISREG(info.st_mode);
}

bool IsCatalogueName(const std::string& name)
{
    // Also covers the temporary files a save writes before renaming them.
    const std::string catalogue = app::AppContext::kCatalogueFileName;
    // Comparing only the first catalogue.size() characters makes this a prefix test: the catalogue
    // name and any longer name starting with it match, while a shorter name never does.
    return name.compare(0, catalogue.size(), catalogue) == 0;
}

// Owns a folder descriptor opened without following a final link.
class FolderHandle {
public:
    // O_NOFOLLOW fails the open when the last component is a link, and O_DIRECTORY fails it when
    // it is not a folder; an empty path fails too, leaving m_fd negative, which every caller
    // checks through fd().
    explicit FolderHandle(const std::string& path)
        : m_fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW))
    {
    }
    ~FolderHandle()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    // Copying is deleted so the descriptor is closed exactly once.
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    int fd() const { return m_fd; }

private:
    int m_fd;
};

}

CImageFolder::CImageFolder(std::string folderPath)
    : m_path(std::move(folderPath))
{
}

std::string CImageFolder::GetCatalogueFilePath() const
{
    return m_path + "/" + app::AppContext::kCatalogueFileName;
}

std::string CImageFolder::FileNameOf(const std::string& path)
{
    return Split(path).name;
}

std::string CImageFolder::FolderOf(const std::string& path)
{
    return Split(path).folder;
}

std::string CImageFolder::RealFolder() const
{
    // An empty folder path owns nothing: it resolves to empty, and every check built on RealFolder
    // then fails.
    if (m_path.empty())
        return {};
    return RealPath(m_path);
}

bool CImageFolder::HoldsFile(const std::string& path) const
{
    if (path.empty())
        return false;
    const SplitPath parts = Split(path);
    // A path ending in "/" has an empty name, and "." or ".." would name the folder or its parent,
    // not a file inside it.
    if (parts.name.empty() || parts.name == "." || parts.name == "..")
        return false;
    if (parts.folder == m_path && !m_path.empty()) {
        // The common case, spelled exactly like the folder: one lstat, which does
        // not follow a final link.
        struct stat info {};
        return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    }
    // Any other spelling, for example "dir/../dir/a.jpg" or a path through a link to the folder,
    // is accepted only when its parent resolves to the same real folder; the name is then checked
    // relative to a descriptor of that folder.
    const std::string realFolder = RealFolder();
    if (realFolder.empty() || RealPath(parts.folder) != realFolder)
        return false;
    const FolderHandle folder(realFolder);
    return folder.fd() >= 0 && IsRegularFileAt(folder.fd(), parts.name);
}

bool CImageFolder::HoldsPicture(const std::string& path) const
{
    // The name test runs first, so a catalogue name is refused without touching the file system.
    return !IsCatalogueName(Split(path).name) && HoldsFile(path);
}

bool CImageFolder::DeletePicture(const std::string& path) const
{
    if (!HoldsPicture(path))
        return false;
    return DeleteFile(path);
}

bool CImageFolder::DeleteFile(const std::string& path) const
{
    if (!HoldsFile(path))
        return false;
    // Remove the name relative to the real folder itself, so a folder swapped for
    // a link between the check and the removal cannot redirect it; unlinkat never
    // follows a final link.
    const FolderHandle folder(RealFolder());
    const std::string name = Split(path).name;
    // The check is repeated on this descriptor because HoldsFile did its own lookups; a name that
    // became a link or folder since then is refused here.
    if (folder.fd() < 0 || !IsRegularFileAt(folder.fd(), name))
        return false;
    if (unlinkat(folder.fd(), name.c_str(), 0) != 0)
        return false;
    // File managers and the configuration dialog share the thumbnails of the
    // folder's pictures; a deleted picture's ones would only take room.
    util::RemoveCachedThumbnails(m_path + "/" + name);
    return true;
}

std::vector<std::string> CImageFolder::ListJpegFiles() const
{
    std::vector<std::string> files;
    if (m_path.empty())
        return files;
    const FolderHandle folder(RealFolder());
    if (folder.fd() < 0)
        return files;
    // fdopendir takes over the descriptor it is given and closedir closes it, so a duplicate is
    // handed over and the FolderHandle keeps its own for the lookups in the loop.
    const int listFd = dup(folder.fd());
    if (listFd < 0)
        return files;
    DIR* listing = fdopendir(listFd);
    if (!listing) {
        // fdopendir failed, so the duplicate is still ours to close.
        close(listFd);
        return files;
    }
    while (const dirent* item = readdir(listing)) {
        const std::string name = item->d_name;
        // Each name matching the pattern is looked up again, so links and folders whose names end
        // in .jpg are left out.
        if (!util::WildcardMatch("*.jpg", name) || !IsRegularFileAt(folder.fd(), name))
            continue;
        // Paths are built from m_path as given, not the real folder, so a listed path's folder
        // part equals m_path and meets HoldsFile's direct check.
        files.push_back(m_path + "/" + name);
    }
    closedir(listing);
    return files;
}

namespace {

bool IsPlainName(const std::string& name)
{
    // Only a single path component passes: no separator, no embedded NUL (which would cut the name
    // short at the system call), not "." or "..", and nothing starting with the catalogue name.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
           && name.find('\0') == std::string::npos && !IsCatalogueName(name);
}

std::string ErrorText(int code)
{
    return std::strerror(code);
}

}

std::string CImageFolder::WriteTemporaryFile(const char* data, std::size_t size, std::string& error) const
{
    const FolderHandle folder(RealFolder());
    if (folder.fd() < 0) {
        // errno is left by the failed realpath or open, so the message says why the folder could
        // not be reached.
        error = ErrorText(errno);
        return {};
    }
    return util::WriteTemporaryFileAt(folder.fd(), kTemporaryPrefix, std::string_view(data, size), error);
}

std::string CImageFolder::CommitTemporaryFile(const std::string& temporary, const std::vector<std::string>& names,
                                              std::string& error) const
{
    const FolderHandle folder(RealFolder());
    if (folder.fd() < 0) {
        error = ErrorText(errno);
        return {};
    }
    // The error reported is the last failure met: EEXIST when every name is taken or the list is
    // empty; for ["x/y", "a.jpg"] with a.jpg taken, EINVAL is overwritten and EEXIST is reported.
    int failure = EEXIST;
    for (const std::string& name : names) {
        if (!IsPlainName(name)) {
            failure = EINVAL;
            continue;
        }
        // The rename is relative to the folder descriptor and never replaces, so a name taken in
        // the meantime is skipped, not overwritten.
        if (util::RenameWithoutReplacingAt(folder.fd(), temporary, name))
            return m_path + "/" + name;
        failure = errno;
        // Only a taken name moves on to the next one; any other error ends the search at once.
        if (failure != EEXIST)
            break;
    }
    // Reached whenever no rename succeeded, so the temporary file is removed on every failure
    // after the folder opened.
    unlinkat(folder.fd(), temporary.c_str(), 0);
    error = ErrorText(failure);
    return {};
}

void CImageFolder::RemoveTemporaryFiles() const
{
    const FolderHandle folder(RealFolder());
    if (folder.fd() < 0)
        return;
    const int listFd = dup(folder.fd());
    if (listFd < 0)
        return;
    DIR* listing = fdopendir(listFd);
    if (!listing) {
        close(listFd);
        return;
    }
    const std::size_t prefixLength = std::strlen(kTemporaryPrefix);
    while (const dirent* item = readdir(listing)) {
        // Only regular files with the prefix are removed; a link or folder carrying it is left
        // alone.
        if (std::strncmp(item->d_name, kTemporaryPrefix, prefixLength) == 0 && IsRegularFileAt(folder.fd(), item->d_name))
            unlinkat(folder.fd(), item->d_name, 0);
    }
    closedir(listing);
}

bool CImageFolder::IsOwnFolder() const
{
    const std::string realFolder = RealFolder();
    if (realFolder.empty())
        return false;
    // The default folder counts as own without a mark; both sides are resolved, so any spelling of
    // it matches.
    if (realFolder == RealPath(app::AppContext::DefaultDatabaseFolderPath()))
        return true;
    const FolderHandle folder(realFolder);
    // Otherwise the mark must be a regular file; a link or folder with the mark's name does not
    // count.
    return folder.fd() >= 0 && IsRegularFileAt(folder.fd(), kOwnFolderMarkName);
}

bool CImageFolder::HoldsAnyPicture() const
{
    return !ListJpegFiles().empty();
}

bool CImageFolder::ClaimIfFreeOfPictures() const
{
    if (IsOwnFolder())
        return true;
    // A folder in which the listing finds any .jpg file is never claimed.
    if (HoldsAnyPicture())
        return false;
    const FolderHandle folder(RealFolder());
    if (folder.fd() < 0)
        return false;
    // O_EXCL with O_NOFOLLOW creates the mark only when no entry of that name exists, and never
    // writes through a link placed there.
    const int mark = openat(folder.fd(), kOwnFolderMarkName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (mark < 0)
        return errno == EEXIST && IsOwnFolder();
    static constexpr char kText[] = "The Zandoro screen saver stores its pictures in this folder and deletes\n"
                                    "pictures here that its catalogue does not name.\n";
    // sizeof counts the terminating NUL, so one byte less is written; success needs every byte
    // written in this single call.
    const bool written = write(mark, kText, sizeof kText - 1) == static_cast<ssize_t>(sizeof kText - 1);
    close(mark);
    return written;
}

}
