#pragma once

#include "image/PLBitmapInfoHeader.h"
#include "image/PLBmp.h"
#include "image/PLPixelBlock.h"

// A bitmap in the device-independent-bitmap memory layout: one block holding the
// 40-byte info header, the palette (2^bpp entries of four bytes for depths below
// 16) and the pixel rows, each padded to a multiple of four bytes, bottom row
// first. A new PLWinBmp holds a 16 × 16 bitmap of 8 bits per pixel.
class PLWinBmp : public PLBmp {
public:
    PLWinBmp();
    ~PLWinBmp() override;

    // The header block: the info header followed by the palette.
    const PLBitmapInfoHeader* GetHeader() const;
    // The pixel memory (GetBytesPerLine() bytes per row, in the order the header's
    // height says).
    uint8_t* GetBits() const { return m_bits; }

protected:
    enum class Empty { Tag };
    explicit PLWinBmp(Empty);

    void AllocMemory() override;
    void FreeMemory() override;

    // Allocates the header and palette block, with room for the pixels behind them
    // when `withPixels`; fills the header (height negated when `topDown`).
    void AllocHeaderBlock(bool withPixels, bool topDown);

    PLPixelBlock m_block;
    uint8_t* m_bits = nullptr;
};
