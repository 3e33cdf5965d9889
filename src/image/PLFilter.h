#pragma once

#include "image/PLObject.h"

class PLBmp;

// A filter turns one bitmap into another. A subclass overrides at least one of
// the two operations; each base version is written in terms of the other.
class PLFilter : public PLObject {
public:
    ~PLFilter() override;

    // Applies the filter to `bmp` itself: Apply into a temporary, then CopyFrom at
    // the same depth, so the bitmap keeps its own class.
    virtual void ApplyInPlace(PLBmp& bmp) const;
    // Makes `destination` the filtered `source`: CopyFrom, then ApplyInPlace on the
    // destination. The two bitmaps must be different objects.
    virtual void Apply(const PLBmp& source, PLBmp& destination) const;
};
