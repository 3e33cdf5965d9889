#pragma once

#include "image/PLFilterResize.h"

// Resizes 32-bit bitmaps with the triangle kernel of width 0.64.
class PLFilterResizeBilinear : public PLFilterResize {
public:
    PLFilterResizeBilinear(int32_t newWidth, int32_t newHeight);

    void Apply(const PLBmp& source, PLBmp& destination) const override;
};
