/*
 * Attaches caller-owned memory to a data source under a name.
 */
#include "image/PLMemSource.h"

#include <utility>

PLMemSource::PLMemSource(const uint8_t* data, std::size_t size, std::string name)
{
    Attach(std::move(name), data, size);
}
