#pragma once

#include <memory>

#include "image/PLDataSource.h"

// A data source over the whole content of a file. The file is read into memory
// rather than mapped: a mapped file that another process truncates while it is
// decoded (a picture being replaced by a download) would end the program with a
// bus error.
class PLFileSource : public PLDataSource {
public:
    // Reads `path`. Throws PLTextException "Decoder error: Opening <path> failed\n"
    // with code 3 when the path does not exist, 5 when access is denied, 4 for any
    // other reason (a folder, a read error); code 10 "Out of memory creating
    // bitmap." for a file above kMaxFileBytes, which no picture within the bitmap
    // limit needs.
    explicit PLFileSource(const std::string& path);
    ~PLFileSource() override;

    static constexpr std::size_t kMaxFileBytes = std::size_t{512} << 20;

    void Close() override;

private:
    std::unique_ptr<uint8_t[]> m_bytes;
};
