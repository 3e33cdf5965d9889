/*
 * Writes a sink's bytes to a file descriptor. Space hands out room in a memory buffer, and Flush
 * writes the buffer out whenever the next request would not fit. Close writes the rest and closes
 * the file.
 */
#include "image/PLFileSink.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "image/PLTextException.h"

namespace {

constexpr std::size_t kBufferBytes = 256 * 1024;

[[noreturn]] void ThrowOpenError(const std::string& path, int error)
{
    int code = PL_ERR_OPEN_FAILED;
    // errno values are mapped to the library's open-error codes. Anything not listed gives code 4.
    if (error == ENOENT || error == ENOTDIR)
        code = PL_ERR_PATH_NOT_FOUND;
    else if (error == EACCES || error == EPERM || error == EROFS)
        code = PL_ERR_ACCESS_DENIED;
    throw PLTextException(code, "Opening " + path + " failed: " + std::strerror(error));
}

}

PLFileSink::PLFileSink(const std::string& path, std::size_t capacity) : PLDataSink(path, capacity)
{
    // O_TRUNC empties an existing file; the mode 0666 is reduced by the process umask.
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_fd < 0)
        ThrowOpenError(path, errno);
    // The buffer never starts larger than the capacity, so small outputs allocate little.
    m_buffer.resize(capacity < kBufferBytes ? capacity : kBufferBytes);
}

PLFileSink::~PLFileSink()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

uint8_t* PLFileSink::Space(std::size_t n)
{
    // The caller has filled earlier room before asking again, so flushing here writes finished
    // bytes. A request larger than the buffer grows it, so every returned block is contiguous.
    if (m_used + n > m_buffer.size()) {
        Flush();
        if (n > m_buffer.size())
            m_buffer.resize(n);
    }
    uint8_t* p = m_buffer.data() + m_used;
    m_used += n;
    return p;
}

void PLFileSink::Flush()
{
    const uint8_t* data = m_buffer.data();
    std::size_t left = m_used;
    while (left > 0) {
        const ssize_t written = ::write(m_fd, data, left);
        // A write interrupted by a signal is retried.
        if (written < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes is treated as EIO, so the loop cannot spin without progress.
        if (written <= 0)
            ThrowWriteError(written < 0 ? errno : EIO);
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    m_used = 0;
}

void PLFileSink::ThrowWriteError(int error)
{
    ::close(m_fd);
    // The descriptor is marked closed, so neither the destructor nor Close closes it again.
    m_fd = -1;
    throw PLTextException(PL_ERR_OPEN_FAILED, "Writing " + GetName() + " failed: " + std::strerror(error));
}

// After a failure or an earlier Close the descriptor is −1 and Close does nothing.
void PLFileSink::Close()
{
    if (m_fd < 0)
        return;
    Flush();
    const int result = ::close(m_fd);
    m_fd = -1;
    if (result != 0)
        throw PLTextException(PL_ERR_OPEN_FAILED, "Writing " + GetName() + " failed: " + std::strerror(errno));
}
