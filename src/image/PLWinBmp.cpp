/*
 * Lays out a DIB-style bitmap in one PLPixelBlock, holding the header, then the palette, then the
 * padded rows. The palette and pixel pointers point into that block.
 */
#include "image/PLWinBmp.h"

#include <cstring>

#include "image/PLSizes.h"

PLWinBmp::PLWinBmp()
{
    Create(16, 16, 8, false, false);
}

// The tagged constructor allocates nothing and leaves setup to the derived class.
PLWinBmp::PLWinBmp(Empty) {}

PLWinBmp::~PLWinBmp() = default;

const PLBitmapInfoHeader* PLWinBmp::GetHeader() const
{
    return reinterpret_cast<const PLBitmapInfoHeader*>(m_block.Data());
}

void PLWinBmp::AllocHeaderBlock(bool withPixels, bool topDown)
{
    const std::size_t stride = PLPaddedRowBytes(m_width, m_bpp);
    // Only depths below 16 get 2^bpp entries: 8 bpp gives 256 × 4 = 1024 bytes.
    const std::size_t paletteBytes = m_bpp < 16 ? sizeof(PLPixel32) * (std::size_t{1} << m_bpp) : 0;
    const std::size_t headerBytes = sizeof(PLBitmapInfoHeader) + paletteBytes;
    // Create checked stride × height against the bitmap limit.
    const std::size_t total = headerBytes + (withPixels ? stride * static_cast<std::size_t>(m_height) : 0);
    m_block.Allocate(total);

    PLBitmapInfoHeader header;
    header.width = m_width;
    // A negative height marks rows stored top row first, as in the DIB format.
    header.height = topDown ? -m_height : m_height;
    header.bitCount = m_bpp;
    std::memcpy(m_block.Data(), &header, sizeof header);
    m_palette = paletteBytes != 0 ? reinterpret_cast<PLPixel32*>(m_block.Data() + sizeof header) : nullptr;
    m_bits = withPixels ? m_block.Data() + headerBytes : nullptr;
    m_bytesPerLine = stride;
}

void PLWinBmp::AllocMemory()
{
    AllocHeaderBlock(true, false);
    // Allocates header, palette and pixels with rows bottom-up, then hands the pixel start and
    // padded stride to SetRowsFromBlock.
    SetRowsFromBlock(m_bits, m_bytesPerLine, true);
}

void PLWinBmp::FreeMemory()
{
    // The block stays for a following allocation of the same size; the destructor
    // releases it.
    m_bits = nullptr;
}
