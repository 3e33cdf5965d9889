#pragma once

#include <cstdint>

#include "image/PLFilter.h"

// Cuts the rectangle (left, top) – (right, bottom), right and bottom exclusive,
// out of a bitmap.
class PLFilterCrop : public PLFilter {
public:
    PLFilterCrop(int32_t left, int32_t top, int32_t right, int32_t bottom);

    // Re-creates `destination` with the rectangle's size and the source's depth,
    // flags, palette and resolution. A rectangle that is empty or not inside the
    // source throws PLTextException code 6.
    void Apply(const PLBmp& source, PLBmp& destination) const override;

private:
    int32_t m_left;
    int32_t m_top;
    int32_t m_right;
    int32_t m_bottom;
};
