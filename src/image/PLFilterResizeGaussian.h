#pragma once

#include "image/PLFilterResize.h"

// Resizes 32-bit bitmaps with the Gaussian kernel of the given radius.
class PLFilterResizeGaussian : public PLFilterResize {
public:
    PLFilterResizeGaussian(int32_t newWidth, int32_t newHeight, double radius);

    double GetRadius() const { return m_radius; }
    void Apply(const PLBmp& source, PLBmp& destination) const override;

private:
    double m_radius;
};
