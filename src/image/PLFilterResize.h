#pragma once

#include <cstdint>

#include "image/PLFilter.h"

class PLContribDef;

// Base of the resize filters: the new size, and Apply through the two-pass scaler
// with the subclass's kernel.
class PLFilterResize : public PLFilter {
public:
    ~PLFilterResize() override;

    int32_t GetNewWidth() const { return m_newWidth; }
    int32_t GetNewHeight() const { return m_newHeight; }

protected:
    PLFilterResize(int32_t newWidth, int32_t newHeight);

    // Re-creates `destination` at the new size with the source's depth, flags and
    // resolution and scales into it. The source must have 32 bits per pixel and a
    // new size must be positive: otherwise PLTextException code 6.
    void Resize(const PLContribDef& kernel, const PLBmp& source, PLBmp& destination) const;

    int32_t m_newWidth;
    int32_t m_newHeight;
};
