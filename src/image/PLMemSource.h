#pragma once

#include "image/PLDataSource.h"

// A data source over memory the caller owns; the memory must outlive the source's
// use.
class PLMemSource : public PLDataSource {
public:
    PLMemSource(const uint8_t* data, std::size_t size, std::string name = "memory");
};
