#pragma once

#include <cmath>

#include "image/PLContribDef.h"

// The triangle kernel: K(x) = w - |x| inside the width w, 0 outside.
class PLBilinearContribDef : public PLContribDef {
public:
    explicit PLBilinearContribDef(double width = 0.64) : PLContribDef(width) {}

    double Filter(double x) const override
    {
        const double distance = std::fabs(x);
        return distance < GetWidth() ? GetWidth() - distance : 0.0;
    }
};
