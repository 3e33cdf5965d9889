#pragma once

#include <cstdlib>
#include <memory>

#include "image/PLDataSink.h"

// A data sink that writes a file: the bytes collect in memory of the given
// capacity and go to the file, created or replaced, on Close.
class PLFileSink : public PLDataSink {
public:
    // Creates `path` (replacing it). Throws PLTextException "Opening <path> failed:
    // <reason>" with code 3 when the folder does not exist, 5 when access is denied,
    // 4 otherwise, and code 10 when the buffer cannot be allocated.
    PLFileSink(const std::string& path, std::size_t capacity);
    ~PLFileSink() override;

    // Writes what was collected and closes the file; throws code 4 when writing fails.
    void Close() override;

private:
    struct FreeDeleter {
        void operator()(void* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t, FreeDeleter> m_memory;
    int m_fd = -1;
};
