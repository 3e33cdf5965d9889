#pragma once

#include <cstdint>

// The 40-byte info header of the device-independent-bitmap layout, as it stands in
// memory and (little-endian) in BMP files.
struct PLBitmapInfoHeader {
    uint32_t size = 40;
    int32_t width = 0;
    // Positive: rows stored bottom-up; negative: top-down.
    int32_t height = 0;
    uint16_t planes = 1;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t sizeImage = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t clrUsed = 0;
    uint32_t clrImportant = 0;
};
static_assert(sizeof(PLBitmapInfoHeader) == 40);
