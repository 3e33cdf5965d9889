#include "image/PLFileSink.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "image/PLTextException.h"

namespace {

[[noreturn]] void ThrowFileError(const std::string& path, int error)
{
    int code = PL_ERR_OPEN_FAILED;
    if (error == ENOENT || error == ENOTDIR)
        code = PL_ERR_PATH_NOT_FOUND;
    else if (error == EACCES || error == EPERM || error == EROFS)
        code = PL_ERR_ACCESS_DENIED;
    throw PLTextException(code, "Opening " + path + " failed: " + std::strerror(error));
}

}

PLFileSink::PLFileSink(const std::string& path, std::size_t capacity)
{
    // Not zeroed: the encoder writes every byte it hands out.
    m_memory.reset(static_cast<uint8_t*>(std::malloc(capacity)));
    if (!m_memory)
        throw PLTextException(PL_ERR_NO_MEMORY, "Out of memory creating bitmap.");
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_fd < 0)
        ThrowFileError(path, errno);
    Attach(path, m_memory.get(), capacity);
}

PLFileSink::~PLFileSink()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void PLFileSink::Close()
{
    if (m_fd < 0)
        return;
    const uint8_t* data = GetBuffer();
    std::size_t left = GetDataSize();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const int error = errno;
            ::close(m_fd);
            m_fd = -1;
            throw PLTextException(PL_ERR_OPEN_FAILED, "Writing " + GetName() + " failed: " + std::strerror(error));
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    const int result = ::close(m_fd);
    m_fd = -1;
    if (result != 0)
        throw PLTextException(PL_ERR_OPEN_FAILED, "Writing " + GetName() + " failed: " + std::strerror(errno));
}
