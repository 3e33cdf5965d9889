#include "image/PLAnyBmp.h"


PLAnyBmp::~PLAnyBmp() = default;

void PLAnyBmp::AllocMemory()
{
    const std::size_t rowBytes = GetRowBytes();
    m_bits.Allocate(rowBytes * static_cast<std::size_t>(m_height));
    if (m_bpp <= 8) {
        m_paletteBlock = std::make_unique<PLPixel32[]>(static_cast<std::size_t>(GetNumColors()));
        m_palette = m_paletteBlock.get();
    }
    SetRowsFromBlock(m_bits.Data(), rowBytes, false);
}

void PLAnyBmp::FreeMemory()
{
    // The pixel block stays for a following AllocMemory of the same size; the
    // destructor releases it.
    m_paletteBlock.reset();
}
