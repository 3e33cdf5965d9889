#pragma once

#include <cmath>

#include "image/PLContribDef.h"

// The Gaussian kernel of radius r: K(x) = e^(-(x·x / r) - 1) / sqrt(2π) for
// |x| <= r, 0 outside.
class PLGaussianContribDef : public PLContribDef {
public:
    explicit PLGaussianContribDef(double radius = 1.0) : PLContribDef(radius) {}

    double Filter(double x) const override
    {
        if (std::fabs(x) > GetWidth())
            return 0.0;
        return std::exp(-(x * x / GetWidth()) - 1.0) / std::sqrt(6.283185307179586);
    }
};
