/*
 * Blends a 32-bit picture into a 32-bit background, weighting each colour byte by the background's
 * alpha byte at that pixel. The public functions clip the picture's rectangle, or the chosen band
 * of its rows, against the background. They then hand each row's overlapping run to ComposeRow.
 * ComposeRow does four pixels at a time, then two, then one.
 */
#include "image/PLCompose.h"

#include <algorithm>

#include "image/PLBmp.h"
#include "image/PLTextException.h"
#include "image/PLVector.h"

namespace {

// One row of `count` pixels, four at a time on 16-bit lanes. picture × a +
// background × (255 − a) is at most 255 × 255, so the lanes are exact.
void ComposeRow(uint8_t* back, const uint8_t* pic, int32_t count)
{
    // Subtracting a lane of `full` gives 255 − a. Example: a = 128, picture 200, background 100
    // gives (25600 + 12700) >> 8 = 149.
    const PLVec8u16 full = {255, 255, 255, 255, 255, 255, 255, 255};
    // Lanes of the alpha bytes, which keep the background's value.
    const PLVec8u16 alphaLanes = {0, 0, 0, 0xFFFF, 0, 0, 0, 0xFFFF};
    int32_t i = 0;
    for (; i + 3 < count; i += 4) {
        uint8_t* q = back + 4 * static_cast<std::size_t>(i);
        PLVec8u16 b0, b1, p0, p1;
        PLLoadWiden16(q, b0, b1);
        PLLoadWiden16(pic + 4 * static_cast<std::size_t>(i), p0, p1);
        // Copies lane 3 and lane 7, the alpha bytes of the two pixels in each vector, into all
        // four lanes of their pixel, so every colour lane is multiplied by its own pixel's alpha.
        const PLVec8u16 a0 = __builtin_shufflevector(b0, b0, 3, 3, 3, 3, 7, 7, 7, 7);
        const PLVec8u16 a1 = __builtin_shufflevector(b1, b1, 3, 3, 3, 3, 7, 7, 7, 7);
        const PLVec8u16 m0 = (p0 * a0 + b0 * (full - a0)) >> 8;
        const PLVec8u16 m1 = (p1 * a1 + b1 * (full - a1)) >> 8;
        // Each alpha lane takes the background's unblended value and each colour lane takes the
        // blend, so the background's alpha bytes are written back unchanged.
        PLNarrowStore16(q, (m0 & ~alphaLanes) | (b0 & alphaLanes), (m1 & ~alphaLanes) | (b1 & alphaLanes));
    }
    // Takes the two pixels left over when the count is not a multiple of four.
    for (; i + 1 < count; i += 2) {
        uint8_t* q = back + 4 * static_cast<std::size_t>(i);
        const PLVec8u16 b = PLLoadWiden8(q);
        const PLVec8u16 p = PLLoadWiden8(pic + 4 * static_cast<std::size_t>(i));
        const PLVec8u16 a = __builtin_shufflevector(b, b, 3, 3, 3, 3, 7, 7, 7, 7);
        const PLVec8u16 mixed = (p * a + b * (full - a)) >> 8;
        PLNarrowStore8(q, (mixed & ~alphaLanes) | (b & alphaLanes));
    }
    // Handles the last pixel of an odd count. Only bytes 0 to 2 are blended, so byte 3, the alpha,
    // stays.
    for (; i < count; ++i) {
        uint8_t* q = back + 4 * static_cast<std::size_t>(i);
        const uint8_t* r = pic + 4 * static_cast<std::size_t>(i);
        const uint32_t a = q[3];
        for (int c = 0; c < 3; ++c)
            q[c] = static_cast<uint8_t>((r[c] * a + q[c] * (255 - a)) >> 8);
    }
}
}

void PLComposeThroughAlpha(PLBmp& background, const PLBmp& picture, int32_t x, int32_t y)
{
    PLComposeThroughAlpha(background, picture, x, y, 0, picture.GetHeight());
}

void PLComposeThroughAlpha(PLBmp& background, const PLBmp& picture, int32_t x, int32_t y, int32_t firstRow,
                           int32_t rowCount)
{
    // Both depths are checked before any row is touched, so a mismatch leaves the background
    // unchanged.
    if (background.GetBitsPerPixel() != 32 || picture.GetBitsPerPixel() != 32)
        throw PLTextException(PL_ERR_FORMAT, "Composing needs two bitmaps of 32 bits per pixel.");
    // Clipping works in 64 bits so that x + width and y + row cannot overflow. Example: x = −10,
    // picture width 50, background width 30 gives left 0, right 30 and 30 pixels starting at
    // picture column 10.
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t top = std::max<int64_t>(int64_t{y} + std::max(firstRow, 0), 0);
    const int64_t right = std::min<int64_t>(int64_t{x} + picture.GetWidth(), background.GetWidth());
    const int64_t pictureEnd = std::min<int64_t>(int64_t{firstRow} + rowCount, picture.GetHeight());
    const int64_t bottom = std::min<int64_t>(int64_t{y} + pictureEnd, background.GetHeight());
    // A picture wholly outside the background, or an empty band, returns here without drawing.
    if (left >= right || top >= bottom)
        return;
    uint8_t* const* backRows = background.GetRows();
    uint8_t* const* picRows = picture.GetRows();
    const auto count = static_cast<int32_t>(right - left);
    for (int64_t row = top; row < bottom; ++row) {
        // The picture row and column are row − y and left − x. Both are at least 0 because top and
        // left were clamped to the picture's start.
        ComposeRow(backRows[row] + 4 * left, picRows[row - y] + 4 * (left - x), count);
    }
}
