#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/PLDataSink.h"

// A data sink that writes a file, created or replaced, through a buffer of a few
// hundred kilobytes (so writing a large bitmap does not need a second copy of it in
// memory).
class PLFileSink : public PLDataSink {
public:
    // Creates `path` for at most `capacity` bytes. Throws PLTextException "Opening
    // <path> failed: <reason>" with code 3 when the folder does not exist, 5 when
    // access is denied, 4 otherwise.
    PLFileSink(const std::string& path, std::size_t capacity);
    ~PLFileSink() override;

    // Writes what is left in the buffer and closes the file; throws code 4 when
    // writing fails.
    void Close() override;

protected:
    uint8_t* Space(std::size_t n) override;

private:
    void Flush();
    [[noreturn]] void ThrowWriteError(int error);

    std::vector<uint8_t> m_buffer;
    std::size_t m_used = 0;
    int m_fd = -1;
};
