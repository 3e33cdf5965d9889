#include "image/PLAnyBmp.h"

#include <cstring>
#include <new>

PLAnyBmp::~PLAnyBmp() = default;

void PLAnyBmp::AllocMemory()
{
    const std::size_t rowBytes = GetRowBytes();
    const std::size_t bytes = rowBytes * static_cast<std::size_t>(m_height);
    if (m_bits && bytes == m_bitsSize) {
        // Same size as before (the next picture of a slideshow): clearing the block
        // is cheaper than faulting in fresh pages.
        std::memset(m_bits.get(), 0, bytes);
    } else {
        m_bits.reset();
        // calloc: large blocks come zeroed from the system without a separate pass.
        m_bits.reset(static_cast<uint8_t*>(std::calloc(static_cast<std::size_t>(m_height), rowBytes)));
        if (!m_bits)
            throw std::bad_alloc();
        m_bitsSize = bytes;
    }
    if (m_bpp <= 8) {
        m_paletteBlock = std::make_unique<PLPixel32[]>(static_cast<std::size_t>(GetNumColors()));
        m_palette = m_paletteBlock.get();
    }
    SetRowsFromBlock(m_bits.get(), rowBytes, false);
}

void PLAnyBmp::FreeMemory()
{
    // The pixel block stays for a following AllocMemory of the same size; the
    // destructor releases it.
    m_paletteBlock.reset();
}
