#pragma once

#include <memory>

#include "image/PLBmp.h"
#include "image/PLPixelBlock.h"

// A bitmap in plain memory: one block of height × unpadded row size, rows top
// down, and a separate palette for depths up to 8. Used as a temporary and by code
// that needs no drawing.
class PLAnyBmp : public PLBmp {
public:
    PLAnyBmp() = default;
    ~PLAnyBmp() override;

    // The pixel block, top row first, GetBytesPerLine() bytes per row.
    uint8_t* GetBits() const { return m_bits.Data(); }

protected:
    void AllocMemory() override;
    void FreeMemory() override;

private:
    PLPixelBlock m_bits;
    std::unique_ptr<PLPixel32[]> m_paletteBlock;
};
