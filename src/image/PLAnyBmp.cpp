#include "image/PLAnyBmp.h"

#include <new>

PLAnyBmp::~PLAnyBmp() = default;

void PLAnyBmp::AllocMemory()
{
    const std::size_t rowBytes = GetRowBytes();
    // calloc: large blocks come zeroed from the system without a separate pass.
    m_bits.reset(static_cast<uint8_t*>(std::calloc(static_cast<std::size_t>(m_height), rowBytes)));
    if (!m_bits)
        throw std::bad_alloc();
    if (m_bpp <= 8) {
        m_paletteBlock = std::make_unique<PLPixel32[]>(static_cast<std::size_t>(GetNumColors()));
        m_palette = m_paletteBlock.get();
    }
    SetRowsFromBlock(m_bits.get(), rowBytes, false);
}

void PLAnyBmp::FreeMemory()
{
    m_bits.reset();
    m_paletteBlock.reset();
}
