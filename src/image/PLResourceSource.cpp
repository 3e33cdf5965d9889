/*
 * Looks up a compiled-in resource by number and attaches its bytes as a data source.
 */
#include "image/PLResourceSource.h"

#include "image/PLTextException.h"
#include "util/ResourceTable.h"

PLResourceSource::PLResourceSource(int resourceId)
{
    const std::string name = "resource " + std::to_string(resourceId);
    const std::span<const unsigned char> bytes = util::FindResource(resourceId);
    // An empty span is treated as no resource, so an empty resource throws too.
    if (bytes.empty())
        throw PLTextException::Decoder(PL_ERR_OPEN_FAILED, "Opening " + name + " failed");
    Attach(name, bytes.data(), bytes.size());
}
