#include "image/PLFileSource.h"

#include <cerrno>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "image/PLTextException.h"

namespace {

[[noreturn]] void ThrowOpenFailed(const std::string& path, int code)
{
    throw PLTextException::Decoder(code, "Opening " + path + " failed");
}

int CodeForErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return PL_ERR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
        return PL_ERR_ACCESS_DENIED;
    default:
        return PL_ERR_OPEN_FAILED;
    }
}

// Closes the descriptor on every way out of the constructor.
struct FileDescriptor {
    int fd;
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

}

PLFileSource::PLFileSource(const std::string& path)
{
    // Without waiting: a FIFO with no writer would block the open; it is refused
    // below with every other file that is not regular.
    const FileDescriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0)
        ThrowOpenFailed(path, CodeForErrno(errno));
    struct stat info {};
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode))
        ThrowOpenFailed(path, PL_ERR_OPEN_FAILED);
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size > kMaxFileBytes)
        throw PLTextException(PL_ERR_NO_MEMORY, "Out of memory creating bitmap.");
    m_bytes.reset(new (std::nothrow) uint8_t[size == 0 ? 1 : size]);
    if (!m_bytes)
        throw PLTextException(PL_ERR_NO_MEMORY, "Out of memory creating bitmap.");
    // A file that shrinks meanwhile gives the bytes that are there.
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(file.fd, m_bytes.get() + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            ThrowOpenFailed(path, PL_ERR_OPEN_FAILED);
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    Attach(path, m_bytes.get(), done);
}

PLFileSource::~PLFileSource() = default;

void PLFileSource::Close()
{
    m_bytes.reset();
    PLDataSource::Close();
}
