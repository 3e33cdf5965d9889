#pragma once

#include "image/PLDataSource.h"

// A data source over a whole file mapped read-only into memory.
class PLFileSource : public PLDataSource {
public:
    // Opens and maps `path`. Throws PLTextException "Decoder error: Opening <path>
    // failed\n" with code 3 when the path does not exist, 5 when access is denied or
    // the mapping fails, 4 for any other reason (a folder, for instance).
    explicit PLFileSource(const std::string& path);
    ~PLFileSource() override;
    PLFileSource(const PLFileSource&) = delete;
    PLFileSource& operator=(const PLFileSource&) = delete;

    void Close() override;

private:
    void* m_map = nullptr;
    std::size_t m_mapSize = 0;
};
