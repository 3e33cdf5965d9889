#include "util/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "util/Folders.h"

namespace util {

namespace {

constexpr int kNameAttempts = 100;

// Owns a descriptor.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int fd() const { return m_fd; }
    // Closes now; false when closing reported an error (a delayed write failure).
    bool Close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

std::string SystemText(int code)
{
    return std::strerror(code);
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Some file systems cannot flush a folder and say EINVAL; the rename stands anyway.
bool SyncFolder(int folderFd)
{
    return ::fsync(folderFd) == 0 || errno == EINVAL;
}

// Creates a new file `prefix` + random hex digits in the folder; its descriptor,
// or -1 with errno set. The name goes to `name`.
int CreateUniqueFile(int folderFd, const std::string& prefix, mode_t mode, std::string& name)
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    int fd = -1;
    for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
        char suffix[17];
        std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
        name = prefix + suffix;
        fd = ::openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    return fd;
}

// Fills the temporary file through `fd` or its path; false with errno set.
using Writer = std::function<bool(int fd, const std::string& temporaryPath)>;

bool Replace(const std::string& path, mode_t mode, const Writer& write, std::string& error)
{
    const std::string folderPath = FolderOfPath(path);
    const std::string fileName = FileNameOfPath(path);
    const Descriptor folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::string name;
    Descriptor file(folder.fd() < 0 ? -1 : CreateUniqueFile(folder.fd(), fileName + ".", 0600, name));
    if (file.fd() < 0 || ::fchmod(file.fd(), mode) != 0) {
        error = "Creating a file in " + folderPath + " failed: " + SystemText(errno);
        if (file.fd() >= 0)
            ::unlinkat(folder.fd(), name.c_str(), 0);
        return false;
    }
    const std::string temporaryPath = folderPath + "/" + name;
    bool written = false;
    try {
        // fsync through our own descriptor flushes whatever the writer wrote by path.
        written = write(file.fd(), temporaryPath) && ::fsync(file.fd()) == 0;
    } catch (...) {
        ::unlinkat(folder.fd(), name.c_str(), 0);
        throw;
    }
    if (!written || !file.Close()) {
        error = "Writing " + temporaryPath + " failed: " + SystemText(errno);
        ::unlinkat(folder.fd(), name.c_str(), 0);
        return false;
    }
    if (::renameat(folder.fd(), name.c_str(), folder.fd(), fileName.c_str()) != 0) {
        error = "Replacing " + path + " failed: " + SystemText(errno);
        ::unlinkat(folder.fd(), name.c_str(), 0);
        return false;
    }
    SyncFolder(folder.fd());
    return true;
}

}

bool ReplaceFile(const std::string& path, mode_t mode, const FileFiller& fill, std::string& error)
{
    return Replace(
        path, mode,
        [&fill](int, const std::string& temporaryPath) {
            fill(temporaryPath);
            return true;
        },
        error);
}

bool ReplaceFile(const std::string& path, mode_t mode, std::string_view bytes, std::string& error)
{
    return Replace(
        path, mode, [bytes](int fd, const std::string&) { return WriteAll(fd, bytes); }, error);
}

std::string WriteTemporaryFileAt(int folderFd, const std::string& prefix, std::string_view bytes, std::string& error)
{
    std::string name;
    // 0666: the kernel takes the umask off, as for any file the user makes.
    Descriptor file(CreateUniqueFile(folderFd, prefix, 0666, name));
    if (file.fd() < 0) {
        error = SystemText(errno);
        return {};
    }
    if (!WriteAll(file.fd(), bytes) || ::fsync(file.fd()) != 0 || !file.Close()) {
        error = SystemText(errno);
        ::unlinkat(folderFd, name.c_str(), 0);
        return {};
    }
    return name;
}

bool RenameWithoutReplacingAt(int folderFd, const std::string& from, const std::string& to)
{
    bool moved = ::renameat2(folderFd, from.c_str(), folderFd, to.c_str(), RENAME_NOREPLACE) == 0;
    if (!moved && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the flag: a new link fails on an existing name too.
        moved = ::linkat(folderFd, from.c_str(), folderFd, to.c_str(), 0) == 0;
        if (moved)
            ::unlinkat(folderFd, from.c_str(), 0);
    }
    if (!moved)
        return false;
    SyncFolder(folderFd);
    return true;
}

}
