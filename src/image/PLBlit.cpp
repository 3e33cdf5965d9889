/*
 * Pixel operations on 32-bit bitmaps: fill, clipped copy at an offset, nearest-neighbour stretched
 * copy, and tiling. Each one reaches rows through GetRows and treats a pixel as four bytes. Every
 * function throws PLTextException unless each bitmap it touches has 32 bits per pixel.
 */
#include "image/PLBlit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "image/PLBmp.h"
#include "image/PLTextException.h"

namespace {

void Require32(const PLBmp& bmp)
{
    if (bmp.GetBitsPerPixel() != 32)
        throw PLTextException(PL_ERR_FORMAT, "Pixel copies need 32 bits per pixel.");
}

}

void PLFill(PLBmp& bmp, PLPixel32 colour)
{
    Require32(bmp);
    uint8_t* const* rows = bmp.GetRows();
    for (int32_t y = 0; y < bmp.GetHeight(); ++y) {
        auto* row = reinterpret_cast<PLPixel32*>(rows[y]);
        std::fill(row, row + bmp.GetWidth(), colour);
    }
}

void PLCopy(PLBmp& destination, const PLBmp& source, int32_t x, int32_t y)
{
    Require32(destination);
    Require32(source);
    // Bounds are worked out in 64 bits so that x plus a width cannot overflow, and the copy is
    // clipped to the destination. For example, x = -10 with a 100-wide source and a 50-wide
    // destination writes columns 0..49, read from source column 10 onwards.
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t right = std::min<int64_t>(int64_t{x} + source.GetWidth(), destination.GetWidth());
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t bottom = std::min<int64_t>(int64_t{y} + source.GetHeight(), destination.GetHeight());
    if (left >= right || top >= bottom)
        return;
    const std::size_t bytes = static_cast<std::size_t>(right - left) * 4;
    for (int64_t row = top; row < bottom; ++row) {
        const uint8_t* from = source.GetRows()[row - y] + (left - x) * 4;
        std::memcpy(destination.GetRows()[row] + left * 4, from, bytes);
    }
}

void PLStretchCopy(PLBmp& destination, const PLBmp& source, int32_t x, int32_t y, int32_t width, int32_t height)
{
    Require32(destination);
    Require32(source);
    if (width <= 0 || height <= 0)
        throw PLTextException(PL_ERR_FORMAT, "A stretched copy needs a positive size.");
    // Same clipping as PLCopy, but against the stretched width and height rather than the source
    // size.
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t right = std::min<int64_t>(int64_t{x} + width, destination.GetWidth());
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t bottom = std::min<int64_t>(int64_t{y} + height, destination.GetHeight());
    if (left >= right || top >= bottom)
        return;
    // The source column of every destination column, worked out once.
    std::vector<int32_t> columns(static_cast<std::size_t>(right - left));
    for (int64_t column = left; column < right; ++column)
        columns[column - left] = static_cast<int32_t>((column - x) * source.GetWidth() / width);
    for (int64_t row = top; row < bottom; ++row) {
        const auto sourceRow = static_cast<int32_t>((row - y) * source.GetHeight() / height);
        const auto* from = reinterpret_cast<const PLPixel32*>(source.GetRows()[sourceRow]);
        auto* to = reinterpret_cast<PLPixel32*>(destination.GetRows()[row]) + left;
        for (std::size_t i = 0; i < columns.size(); ++i)
            to[i] = from[columns[i]];
    }
}

void PLTile(PLBmp& destination, const PLBmp& source)
{
    Require32(destination);
    Require32(source);
    const std::size_t rowBytes = static_cast<std::size_t>(destination.GetWidth()) * 4;
    const std::size_t sourceBytes = static_cast<std::size_t>(source.GetWidth()) * 4;
    for (int32_t y = 0; y < destination.GetHeight(); ++y) {
        // Source rows wrap every source height. Each destination row repeats its source row, with
        // the last piece cut short; a 250-wide destination over a 100-wide source copies 100, 100
        // and 50 pixels.
        const uint8_t* from = source.GetRows()[y % source.GetHeight()];
        uint8_t* to = destination.GetRows()[y];
        for (std::size_t done = 0; done < rowBytes; done += sourceBytes)
            std::memcpy(to + done, from, std::min(sourceBytes, rowBytes - done));
    }
}
