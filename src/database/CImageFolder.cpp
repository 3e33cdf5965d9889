#include "database/CImageFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

#include "app/AppContext.h"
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
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    if (slash == 0)
        return {"/", path.substr(1)};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

// The path with every link, "." and ".." resolved; empty when it does not exist.
std::string RealPath(const std::string& path)
{
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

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
    return name.compare(0, catalogue.size(), catalogue) == 0;
}

// Owns a folder descriptor opened without following a final link.
class FolderHandle {
public:
    explicit FolderHandle(const std::string& path)
        : m_fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW))
    {
    }
    ~FolderHandle()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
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
    if (m_path.empty())
        return {};
    return RealPath(m_path);
}

bool CImageFolder::HoldsFile(const std::string& path) const
{
    if (path.empty())
        return false;
    const SplitPath parts = Split(path);
    if (parts.name.empty() || parts.name == "." || parts.name == "..")
        return false;
    if (parts.folder == m_path && !m_path.empty()) {
        // The common case, spelled exactly like the folder: one lstat, which does
        // not follow a final link.
        struct stat info {};
        return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    }
    const std::string realFolder = RealFolder();
    if (realFolder.empty() || RealPath(parts.folder) != realFolder)
        return false;
    const FolderHandle folder(realFolder);
    return folder.fd() >= 0 && IsRegularFileAt(folder.fd(), parts.name);
}

bool CImageFolder::HoldsPicture(const std::string& path) const
{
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
    const int listFd = dup(folder.fd());
    if (listFd < 0)
        return files;
    DIR* listing = fdopendir(listFd);
    if (!listing) {
        close(listFd);
        return files;
    }
    while (const dirent* item = readdir(listing)) {
        const std::string name = item->d_name;
        if (!util::WildcardMatch("*.jpg", name) || !IsRegularFileAt(folder.fd(), name))
            continue;
        files.push_back(m_path + "/" + name);
    }
    closedir(listing);
    return files;
}

namespace {

bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
           && name.find('\0') == std::string::npos && !IsCatalogueName(name);
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string ErrorText(int code)
{
    return std::strerror(code);
}

// Moves `from` to `to` inside the folder unless `to` exists. False with errno
// EEXIST when it does.
bool RenameWithoutReplacing(int folderFd, const char* from, const char* to)
{
    if (renameat2(folderFd, from, folderFd, to, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a new link fails on an existing name too.
    if (linkat(folderFd, from, folderFd, to, 0) != 0)
        return false;
    unlinkat(folderFd, from, 0);
    return true;
}

}

std::string CImageFolder::WriteTemporaryFile(const char* data, std::size_t size, std::string& error) const
{
    const FolderHandle folder(RealFolder());
    if (folder.fd() < 0) {
        error = ErrorText(errno);
        return {};
    }
    static thread_local std::mt19937_64 random{std::random_device{}()};
    std::string name;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char suffix[17];
        std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
        name = std::string(kTemporaryPrefix) + suffix;
        // 0666: the kernel takes the umask off, as for any file the user makes.
        fd = openat(folder.fd(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        error = ErrorText(errno);
        return {};
    }
    const bool written = WriteAll(fd, data, size) && fsync(fd) == 0;
    const int writeError = errno;
    close(fd);
    if (!written) {
        unlinkat(folder.fd(), name.c_str(), 0);
        error = ErrorText(writeError);
        return {};
    }
    return name;
}

std::string CImageFolder::CommitTemporaryFile(const std::string& temporary, const std::vector<std::string>& names,
                                              std::string& error) const
{
    const FolderHandle folder(RealFolder());
    if (folder.fd() < 0) {
        error = ErrorText(errno);
        return {};
    }
    int failure = EEXIST;
    for (const std::string& name : names) {
        if (!IsPlainName(name)) {
            failure = EINVAL;
            continue;
        }
        if (RenameWithoutReplacing(folder.fd(), temporary.c_str(), name.c_str()))
            return m_path + "/" + name;
        failure = errno;
        if (failure != EEXIST)
            break;
    }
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
    if (realFolder == RealPath(app::AppContext::DefaultDatabaseFolderPath()))
        return true;
    const FolderHandle folder(realFolder);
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
    if (HoldsAnyPicture())
        return false;
    const FolderHandle folder(RealFolder());
    if (folder.fd() < 0)
        return false;
    const int mark = openat(folder.fd(), kOwnFolderMarkName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (mark < 0)
        return errno == EEXIST && IsOwnFolder();
    static constexpr char kText[] = "The Zandoro screen saver stores its pictures in this folder and deletes\n"
                                    "pictures here that its catalogue does not name.\n";
    const bool written = write(mark, kText, sizeof kText - 1) == static_cast<ssize_t>(sizeof kText - 1);
    close(mark);
    return written;
}

}
