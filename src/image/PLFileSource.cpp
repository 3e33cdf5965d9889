#include "image/PLFileSource.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/mman.h>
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

}

PLFileSource::PLFileSource(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        ThrowOpenFailed(path, CodeForErrno(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        ThrowOpenFailed(path, PL_ERR_OPEN_FAILED);
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    // An empty file cannot be mapped; it is an empty source.
    if (size > 0) {
        void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map == MAP_FAILED) {
            ::close(fd);
            ThrowOpenFailed(path, PL_ERR_ACCESS_DENIED);
        }
        m_map = map;
        m_mapSize = size;
    }
    ::close(fd);
    Attach(path, static_cast<const uint8_t*>(m_map), m_mapSize);
}

PLFileSource::~PLFileSource()
{
    PLFileSource::Close();
}

void PLFileSource::Close()
{
    if (m_map != nullptr)
        ::munmap(m_map, m_mapSize);
    m_map = nullptr;
    m_mapSize = 0;
    PLDataSource::Close();
}
