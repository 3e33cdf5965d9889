#include "image/PLCompose.h"

#include <algorithm>

#include "image/PLBmp.h"
#include "image/PLTextException.h"

namespace {

// One row of `count` pixels; written over bytes so that the compiler vectorises it.
void ComposeRow(uint8_t* back, const uint8_t* pic, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t a = back[3];
        const uint32_t inverse = 255 - a;
        back[0] = static_cast<uint8_t>((pic[0] * a + back[0] * inverse) >> 8);
        back[1] = static_cast<uint8_t>((pic[1] * a + back[1] * inverse) >> 8);
        back[2] = static_cast<uint8_t>((pic[2] * a + back[2] * inverse) >> 8);
        back += 4;
        pic += 4;
    }
}

}

void PLComposeThroughAlpha(PLBmp& background, const PLBmp& picture, int32_t x, int32_t y)
{
    if (background.GetBitsPerPixel() != 32 || picture.GetBitsPerPixel() != 32)
        throw PLTextException(PL_ERR_FORMAT, "Composing needs two bitmaps of 32 bits per pixel.");
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t{x} + picture.GetWidth(), background.GetWidth());
    const int64_t bottom = std::min<int64_t>(int64_t{y} + picture.GetHeight(), background.GetHeight());
    if (left >= right || top >= bottom)
        return;
    uint8_t* const* backRows = background.GetRows();
    uint8_t* const* picRows = picture.GetRows();
    const auto count = static_cast<int32_t>(right - left);
    for (int64_t row = top; row < bottom; ++row) {
        ComposeRow(backRows[row] + 4 * left, picRows[row - y] + 4 * (left - x), count);
    }
}
