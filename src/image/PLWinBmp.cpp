#include "image/PLWinBmp.h"

#include <cstring>
#include <new>

#include "image/PLSizes.h"

PLWinBmp::PLWinBmp()
{
    Create(16, 16, 8, false, false);
}

PLWinBmp::PLWinBmp(Empty) {}

PLWinBmp::~PLWinBmp() = default;

const PLBitmapInfoHeader* PLWinBmp::GetHeader() const
{
    return reinterpret_cast<const PLBitmapInfoHeader*>(m_block.get());
}

void PLWinBmp::AllocHeaderBlock(bool withPixels, bool topDown)
{
    const std::size_t stride = PLPaddedRowBytes(m_width, m_bpp);
    const std::size_t paletteBytes = m_bpp < 16 ? sizeof(PLPixel32) * (std::size_t{1} << m_bpp) : 0;
    const std::size_t headerBytes = sizeof(PLBitmapInfoHeader) + paletteBytes;
    // Create checked stride × height against the bitmap limit.
    const std::size_t total = headerBytes + (withPixels ? stride * static_cast<std::size_t>(m_height) : 0);
    if (m_block && total == m_blockSize) {
        // Same size as before: clearing is cheaper than faulting in fresh pages.
        std::memset(m_block.get(), 0, total);
    } else {
        m_block.reset();
        m_block.reset(static_cast<uint8_t*>(std::calloc(1, total)));
        if (!m_block)
            throw std::bad_alloc();
        m_blockSize = total;
    }

    PLBitmapInfoHeader header;
    header.width = m_width;
    header.height = topDown ? -m_height : m_height;
    header.bitCount = m_bpp;
    std::memcpy(m_block.get(), &header, sizeof header);
    m_palette = paletteBytes != 0 ? reinterpret_cast<PLPixel32*>(m_block.get() + sizeof header) : nullptr;
    m_bits = withPixels ? m_block.get() + headerBytes : nullptr;
    m_bytesPerLine = stride;
}

void PLWinBmp::AllocMemory()
{
    AllocHeaderBlock(true, false);
    SetRowsFromBlock(m_bits, m_bytesPerLine, true);
}

void PLWinBmp::FreeMemory()
{
    // The block stays for a following allocation of the same size; the destructor
    // releases it.
    m_bits = nullptr;
}
