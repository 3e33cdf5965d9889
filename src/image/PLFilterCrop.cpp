#include "image/PLFilterCrop.h"

#include <cstring>

#include "image/PLBmp.h"
#include "image/PLTextException.h"

PLFilterCrop::PLFilterCrop(int32_t left, int32_t top, int32_t right, int32_t bottom)
    : m_left(left), m_top(top), m_right(right), m_bottom(bottom)
{
}

// Copies each row's slice of whole bytes into a destination re-created at the rectangle's size.
void PLFilterCrop::Apply(const PLBmp& source, PLBmp& destination) const
{
    // The same object would be re-created before its rows were read.
    if (&source == &destination)
        throw PLTextException(PL_ERR_FORMAT, "Crop needs a destination other than its source.");
    // Example: left 2, right 5 gives width 3. A right edge equal to the width is allowed, since it
    // is exclusive.
    if (m_left < 0 || m_top < 0 || m_right <= m_left || m_bottom <= m_top || m_right > source.GetWidth()
        || m_bottom > source.GetHeight())
        throw PLTextException(PL_ERR_FORMAT, "Crop rectangle must be non-empty and inside the bitmap.");
    const int bpp = source.GetBitsPerPixel();
    // Depths below 8 bits are refused because rows are copied in whole bytes.
    if (bpp % 8 != 0)
        throw PLTextException(PL_ERR_FORMAT, "Crop needs a bitmap of 8, 24 or 32 bits per pixel.");
    const int32_t width = m_right - m_left;
    const int32_t height = m_bottom - m_top;
    destination.Create(width, height, static_cast<uint16_t>(bpp), source.HasAlpha(), source.IsGreyscale(),
                       nullptr, 0, source.GetResolution());
    const std::size_t pixelBytes = static_cast<std::size_t>(bpp / 8);
    // The byte offset of the first kept pixel. Example: 24 bits and left 10 gives 30 bytes.
    const std::size_t offset = static_cast<std::size_t>(m_left) * pixelBytes;
    const std::size_t bytes = static_cast<std::size_t>(width) * pixelBytes;
    uint8_t* const* in = source.GetRows();
    uint8_t* const* out = destination.GetRows();
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(out[y], in[m_top + y] + offset, bytes);
    // Only 8-bit bitmaps copy the palette over.
    if (bpp == 8)
        destination.SetPalette(source.GetPalette());
}
