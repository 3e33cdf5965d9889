/*
 * Sizes bitmap rows in 64-bit arithmetic, then checks the rows plus one row pointer each against
 * kPLMaxBitmapBytes.
 */
#include "image/PLSizes.h"

std::size_t PLRowBytes(int64_t width, int bpp)
{
    if (width <= 0 || bpp <= 0 || bpp > 32)
        return 0;
    // width is at most 2^31 and bpp at most 32, so the product fits in 64 bits.
    const uint64_t bits = static_cast<uint64_t>(width) * static_cast<uint64_t>(bpp);
    // Rounds bits up to whole bytes: 10 pixels at 1 bpp give (10 + 7) / 8 = 2.
    const uint64_t bytes = (bits + 7) / 8;
    if (bytes > kPLMaxBitmapBytes)
        return 0;
    return static_cast<std::size_t>(bytes);
}

std::size_t PLPaddedRowBytes(int64_t width, int bpp)
{
    const std::size_t bytes = PLRowBytes(width, bpp);
    return (bytes + 3) & ~std::size_t{3};
}

bool PLFitsBitmapLimit(std::size_t rowBytes, int64_t height)
{
    if (rowBytes == 0 || height <= 0)
        return false;
    const uint64_t perRow = static_cast<uint64_t>(rowBytes) + sizeof(void*);
    // Dividing the limit, instead of multiplying by height, cannot overflow.
    return static_cast<uint64_t>(height) <= kPLMaxBitmapBytes / perRow;
}
