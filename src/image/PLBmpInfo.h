#pragma once

#include <cstdint>

#include "image/PLObject.h"
#include "image/PLPoint.h"

// Size, depth, resolution and flags of a picture.
class PLBmpInfo : public PLObject {
public:
    PLBmpInfo() = default;
    PLBmpInfo(int32_t width, int32_t height, uint16_t bpp, PLPoint resolution, bool alpha,
              bool greyscale);

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    uint16_t GetBitsPerPixel() const { return m_bpp; }
    // Dots per inch; 0 means not stated.
    PLPoint GetResolution() const { return m_resolution; }
    // The fourth byte of each 32-bit pixel is meaningful.
    bool HasAlpha() const { return m_alpha != 0; }
    bool IsGreyscale() const { return m_greyscale != 0; }

    void SetInfo(const PLBmpInfo& info) { *this = info; }

protected:
    int32_t m_width = 0;
    int32_t m_height = 0;
    uint16_t m_bpp = 0;
    PLPoint m_resolution;
    uint8_t m_alpha = 0;
    uint8_t m_greyscale = 0;
};
