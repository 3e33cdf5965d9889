#pragma once

#include "image/PLDataSource.h"

// A data source over a resource compiled into the program, found by its number.
class PLResourceSource : public PLDataSource {
public:
    // Throws PLTextException code 4 "Decoder error: Opening resource <id> failed\n"
    // when there is no resource with that number.
    explicit PLResourceSource(int resourceId);
};
