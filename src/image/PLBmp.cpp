/*
 * Creates, copies, converts and alpha-masks the pixel rows that the PLBmp base class manages,
 * while subclasses supply the memory through AllocMemory, FreeMemory and SetRowsFromBlock. Create
 * checks its arguments before it discards anything, then allocates, gives depths up to 8 the
 * grey-ramp palette and optionally copies rows in. CopyFrom either copies rows byte for byte or
 * recreates the bitmap at the new depth and hands the rows to ConvertFrom. ConvertFrom reads each
 * source pixel through ColourAt or IndexAt and relies on Create having left the rows zeroed.
 */
#include "image/PLBmp.h"

#include <cstring>
#include <new>

#include "image/PLSizes.h"
#include "image/PLTextException.h"

namespace {

bool IsKnownDepth(int bpp)
{
    return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32;
}

// Palette index of pixel x in a row of 1, 4 or 8 bits.
inline uint8_t IndexAt(const uint8_t* row, int32_t x, int bpp)
{
    switch (bpp) {
    case 1:
        // Bits are packed high bit first: x = 10 reads byte 1 shifted right by 7 - 2 = 5.
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
        // Even x takes the high nibble and odd x the low one.
        return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
    default:
        return row[x];
    }
}

inline PLPixel32 ColourAt(const PLBmp& bmp, const uint8_t* row, int32_t x)
{
    const int bpp = bmp.GetBitsPerPixel();
    if (bpp <= 8)
        return bmp.GetPalette()[IndexAt(row, x, bpp)];
    // For 24 and 32 bits the pixel starts at x · 3 or x · 4 bytes, and 24-bit pixels get an opaque
    // alpha of 255.
    const uint8_t* p = row + static_cast<std::size_t>(x) * (bpp / 8);
    return PLPixel32{p[0], p[1], p[2], bpp == 32 ? p[3] : uint8_t{255}};
}

// A 1-bit pixel is set for light colours, so that with the default palette
// (0 black, 1 white) the picture keeps its light and dark parts.
inline bool IsLight(const PLPixel32& c)
{
    // A pixel is dark only when all three channels are below 128, so (200, 10, 10) counts as
    // light.
    return !(c.b < 128 && c.g < 128 && c.r < 128);
}

}

PLBmp::~PLBmp() = default;

void PLBmp::Create(int32_t width, int32_t height, uint16_t bpp, bool alpha, bool greyscale,
                   const uint8_t* bits, std::size_t stride, PLPoint resolution)
{
    // All checks come before FreeMemory, so a call that throws here leaves the current bitmap
    // untouched.
    if (width <= 0 || height <= 0)
        throw PLTextException(PL_ERR_FORMAT, "Bitmap size must be positive.");
    if (!IsKnownDepth(bpp))
        throw PLTextException(PL_ERR_FORMAT, "Bitmap depth must be 1, 4, 8, 24 or 32.");
    const std::size_t padded = PLPaddedRowBytes(width, bpp);
    // A padded row of 0 bytes counts as an overflow and goes to the memory error, like a bitmap
    // over the limit.
    if (padded == 0 || !PLFitsBitmapLimit(padded, height))
        throw PLTextException(PL_ERR_NO_MEMORY, "Out of memory creating bitmap.");

    FreeMemory();
    m_rows.clear();
    m_palette = nullptr;
    m_width = width;
    m_height = height;
    m_bpp = bpp;
    m_alpha = alpha ? 1 : 0;
    m_greyscale = greyscale ? 1 : 0;
    m_resolution = resolution;
    try {
        AllocMemory();
    } catch (const std::bad_alloc&) {
        // After a failed allocation the bitmap is left empty, with size 0 and no rows or palette,
        // instead of half set up.
        FreeMemory();
        m_width = m_height = 0;
        m_rows.clear();
        m_palette = nullptr;
        throw PLTextException(PL_ERR_NO_MEMORY, "Out of memory creating bitmap.");
    }
    if (bpp <= 8)
        SetDefaultPalette();
    if (bits == nullptr)
        return;
    const std::size_t rowBytes = GetRowBytes();
    // With stride 0 the input rows are taken as packed back to back at the unpadded row size.
    const std::size_t step = stride == 0 ? rowBytes : stride;
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(m_rows[y], bits + static_cast<std::size_t>(y) * step, rowBytes);
}

void PLBmp::Create(const PLBmpInfo& info)
{
    Create(info.GetWidth(), info.GetHeight(), info.GetBitsPerPixel(), info.HasAlpha(),
           info.IsGreyscale(), nullptr, 0, info.GetResolution());
}

std::size_t PLBmp::GetRowBytes() const
{
    return PLRowBytes(m_width, m_bpp);
}

void PLBmp::SetPalette(const PLPixel32* entries)
{
    // Does nothing when this bitmap has no palette, when `entries` is null, or when it already is
    // this palette.
    if (m_palette != nullptr && entries != nullptr && entries != m_palette)
        std::memcpy(m_palette, entries, sizeof(PLPixel32) * static_cast<std::size_t>(GetNumColors()));
}

void PLBmp::SetRowsFromBlock(uint8_t* bits, std::size_t stride, bool bottomUp)
{
    m_bytesPerLine = stride;
    m_rows.resize(static_cast<std::size_t>(m_height));
    for (int32_t y = 0; y < m_height; ++y) {
        // With bottomUp, logical row 0 points at the last row in memory: for height 4, y = 0 uses
        // memory row 3.
        const int32_t memoryRow = bottomUp ? m_height - 1 - y : y;
        m_rows[y] = bits + static_cast<std::size_t>(memoryRow) * stride;
    }
}

void PLBmp::SetDefaultPalette()
{
    const int count = GetNumColors();
    // The grey ramp is evenly spaced: step 255 for 2 colours, 17 for 16, 1 for 256, so the last
    // entry is always 255.
    const int step = 255 / (count - 1);
    for (int i = 0; i < count; ++i) {
        const auto grey = static_cast<uint8_t>(i * step);
        m_palette[i] = PLPixel32{grey, grey, grey, 255};
    }
}

void PLBmp::CopyFrom(const PLBmp& source, uint16_t bpp)
{
    if (&source == this) {
        if (bpp == 0 || bpp == m_bpp)
            return;
        throw PLTextException(PL_ERR_FORMAT, "A bitmap cannot be converted into itself.");
    }
    const uint16_t sourceBpp = source.GetBitsPerPixel();
    if (bpp == 0 || bpp == sourceBpp) {
        // The row table is read before Create, which is safe because the source is a different
        // bitmap.
        const uint8_t* const* rows = source.GetRows();
        Create(source.GetWidth(), source.GetHeight(), sourceBpp, source.HasAlpha(),
               source.IsGreyscale(), nullptr, 0, source.GetResolution());
        const std::size_t rowBytes = GetRowBytes();
        for (int32_t y = 0; y < m_height; ++y)
            std::memcpy(m_rows[y], rows[y], rowBytes);
        SetPalette(source.GetPalette());
        return;
    }
    // The conversions left are to 32 or 24 bits from any depth, to 8 bits from 1 bit, and to 1 bit
    // from any depth.
    if (bpp <= 8 && bpp != 1 && sourceBpp > bpp)
        throw PLTextException(PL_ERR_FORMAT, "Colour quantisation is not supported.");
    if (bpp == 4 || (bpp == 8 && sourceBpp == 4))
        throw PLTextException(PL_ERR_FORMAT, "Conversion to or from 4 bits is not supported.");
    Create(source.GetWidth(), source.GetHeight(), bpp, source.HasAlpha() && bpp == 32,
           source.IsGreyscale() && bpp == 8, nullptr, 0, source.GetResolution());
    ConvertFrom(source);
}

void PLBmp::ConvertFrom(const PLBmp& source)
{
    const int sourceBpp = source.GetBitsPerPixel();
    const uint8_t* const* rows = source.GetRows();
    for (int32_t y = 0; y < m_height; ++y) {
        const uint8_t* in = rows[y];
        uint8_t* out = m_rows[y];
        switch (m_bpp) {
        case 32:
            if (sourceBpp == 8) {
                const PLPixel32* pal = source.GetPalette();
                auto* px = reinterpret_cast<PLPixel32*>(out);
                for (int32_t x = 0; x < m_width; ++x)
                    px[x] = pal[in[x]];
                break;
            }
            for (int32_t x = 0; x < m_width; ++x) {
                const PLPixel32 c = ColourAt(source, in, x);
                std::memcpy(out + 4 * static_cast<std::size_t>(x), &c, 4);
            }
            break;
        case 24:
            for (int32_t x = 0; x < m_width; ++x) {
                const PLPixel32 c = ColourAt(source, in, x);
                uint8_t* p = out + 3 * static_cast<std::size_t>(x);
                // Converting from 32 bits to 24 drops the alpha byte.
                p[0] = c.b;
                p[1] = c.g;
                p[2] = c.r;
            }
            break;
        case 8: // only from 1 bit: the index itself
            for (int32_t x = 0; x < m_width; ++x)
                out[x] = IndexAt(in, x, sourceBpp);
            break;
        case 1:
            for (int32_t x = 0; x < m_width; ++x) {
                if (IsLight(ColourAt(source, in, x)))
                    out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
            }
            break;
        default:
            break;
        }
    }
    if (m_bpp == 8 && sourceBpp == 1) {
        // A 1-to-8-bit copy keeps the raw indices, so it takes over the source's two palette
        // entries and leaves the other 254 as the grey ramp.
        m_palette[0] = source.GetPalette()[0];
        m_palette[1] = source.GetPalette()[1];
    }
}

void PLBmp::SetAlphaFromMask(const PLBmp& mask)
{
    if (m_bpp != 32 || mask.GetBitsPerPixel() != 8 || mask.GetWidth() != m_width
        || mask.GetHeight() != m_height)
        throw PLTextException(PL_ERR_FORMAT,
                              "An alpha mask needs a 32-bit bitmap and an 8-bit mask of the same size.");
    const uint8_t* const* maskRows = mask.GetRows();
    for (int32_t y = 0; y < m_height; ++y) {
        uint8_t* out = m_rows[y];
        const uint8_t* in = maskRows[y];
        for (int32_t x = 0; x < m_width; ++x)
            out[4 * static_cast<std::size_t>(x) + 3] = in[x];
    }
    m_alpha = 1;
}
