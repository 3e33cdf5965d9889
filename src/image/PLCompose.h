#pragma once

#include <cstdint>

class PLBmp;

// Sets `picture` into `background` with its top-left corner at (x, y), through
// the background's alpha: with a the background's alpha byte at a pixel, each
// colour byte becomes (picture × a + background × (255 − a)) / 256 in integer
// arithmetic; the background keeps its alpha. Both bitmaps must have 32 bits per
// pixel (otherwise PLTextException code 6); the part of the picture outside the
// background is left out.
void PLComposeThroughAlpha(PLBmp& background, const PLBmp& picture, int32_t x, int32_t y);

// The same for the picture's rows firstRow .. firstRow + rowCount - 1 only, so a
// picture can be composed band by band as its rows are finished.
void PLComposeThroughAlpha(PLBmp& background, const PLBmp& picture, int32_t x, int32_t y, int32_t firstRow,
                           int32_t rowCount);
