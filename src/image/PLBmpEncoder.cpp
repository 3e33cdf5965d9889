/*
 * Writes a bitmap as an uncompressed BMP file. The file header and an info header that starts with
 * the value 40 come first, followed by the palette for depths up to 8 and then the rows from
 * bottom to top, each padded. 24- and 32-bit bitmaps are both written at 24 bits, and 32-bit
 * pixels lose their alpha byte. EncodedSizeBound adds up these same parts.
 */
#include "image/PLBmpEncoder.h"

#include <cstring>

#include "image/PLBitmapInfoHeader.h"
#include "image/PLBmp.h"
#include "image/PLDataSink.h"
#include "image/PLSizes.h"
#include "image/PLTextException.h"

namespace {

constexpr std::size_t kFileHeaderSize = 14;
// The inch in metres, as single precision: resolution × 39.37 + 0.5.
constexpr float kInchesPerMetre = 39.37f;

int WrittenBpp(const PLBmp& bmp)
{
    // Deeper bitmaps are written at 24 bits; 1, 4 and 8 bits are written at their own depth.
    return bmp.GetBitsPerPixel() > 8 ? 24 : bmp.GetBitsPerPixel();
}

std::size_t PaletteBytes(const PLBmp& bmp)
{
    return bmp.GetBitsPerPixel() <= 8 ? sizeof(PLPixel32) * static_cast<std::size_t>(bmp.GetNumColors()) : 0;
}

void PutU16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

int32_t PelsPerMetre(int32_t dpi)
{
    // Dots per inch become pixels per metre, rounded: 72 gives 2835.
    return static_cast<int32_t>(static_cast<double>(dpi) * static_cast<double>(kInchesPerMetre) + 0.5);
}

// Blue, green, red of each 32-bit pixel.
void PackRow24(const uint8_t* in, uint8_t* out, int32_t width)
{
    for (int32_t x = 0; x < width; ++x) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        in += 4;
        out += 3;
    }
}

}

PLBmpEncoder::~PLBmpEncoder() = default;

std::size_t PLBmpEncoder::EncodedSizeBound(const PLBmp& bmp) const
{
    const std::size_t stride = PLPaddedRowBytes(bmp.GetWidth(), WrittenBpp(bmp));
    // A bitmap with no positive height is counted as having no rows.
    return kFileHeaderSize + sizeof(PLBitmapInfoHeader) + PaletteBytes(bmp)
        + stride * static_cast<std::size_t>(bmp.GetHeight() > 0 ? bmp.GetHeight() : 0);
}

void PLBmpEncoder::DoEncode(const PLBmp& bmp, PLDataSink& sink)
{
    const int32_t width = bmp.GetWidth();
    const int32_t height = bmp.GetHeight();
    const int bpp = bmp.GetBitsPerPixel();
    const int writtenBpp = WrittenBpp(bmp);
    const std::size_t stride = PLPaddedRowBytes(width, writtenBpp);
    if (stride == 0 || height <= 0 || bmp.GetRows() == nullptr)
        throw PLTextException(PL_ERR_FORMAT, "An empty bitmap cannot be written.");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        throw PLTextException(PL_ERR_FORMAT, "Bitmap depth cannot be written.");

    const std::size_t paletteBytes = PaletteBytes(bmp);
    const std::size_t offset = kFileHeaderSize + sizeof(PLBitmapInfoHeader) + paletteBytes;
    const std::size_t fileSize = offset + stride * static_cast<std::size_t>(height);

    // BMP file header.
    uint8_t* h = sink.GetWritePtr(kFileHeaderSize);
    h[0] = 'B';
    h[1] = 'M';
    PutU32(h + 2, static_cast<uint32_t>(fileSize));
    // The two 16-bit reserved fields are zero.
    PutU32(h + 6, 0);
    PutU32(h + 10, static_cast<uint32_t>(offset));

    // Info header (little-endian fields).
    uint8_t* info = sink.GetWritePtr(sizeof(PLBitmapInfoHeader));
    // Zeroing leaves compression 0 (uncompressed), image size 0 and colours used 0, which means
    // the full palette.
    std::memset(info, 0, sizeof(PLBitmapInfoHeader));
    PutU32(info, 40);
    PutU32(info + 4, static_cast<uint32_t>(width));
    PutU32(info + 8, static_cast<uint32_t>(height));
    PutU16(info + 12, 1);
    PutU16(info + 14, static_cast<uint16_t>(writtenBpp));
    PutU32(info + 24, static_cast<uint32_t>(PelsPerMetre(bmp.GetResolution().x)));
    PutU32(info + 28, static_cast<uint32_t>(PelsPerMetre(bmp.GetResolution().y)));

    if (paletteBytes != 0)
        sink.WriteNBytes(bmp.GetPalette(), paletteBytes);

    const std::size_t rowBytes = PLRowBytes(width, writtenBpp);
    uint8_t* const* rows = bmp.GetRows();
    // BMP rows with a positive height are bottom-up, so the bitmap's last row is written first.
    for (int32_t y = height - 1; y >= 0; --y) {
        uint8_t* out = sink.GetWritePtr(stride);
        if (bpp == 32)
            PackRow24(rows[y], out, width);
        else
            std::memcpy(out, rows[y], rowBytes);
        // The padding bytes at the end of each row are zeroed.
        std::memset(out + rowBytes, 0, stride - rowBytes);
    }
}
