#pragma once

#include <cstdint>

// A pair of 32-bit numbers: a position, or horizontal and vertical resolution.
struct PLPoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const PLPoint&, const PLPoint&) = default;
};
