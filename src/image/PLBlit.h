#pragma once

#include <cstdint>

#include "image/PLPixel32.h"

class PLBmp;

// Plain pixel copies between 32-bit bitmaps, as a screen blit does them: no
// blending, the parts that fall outside the destination left out. Each throws
// PLTextException code 6 when a bitmap does not have 32 bits per pixel.

// Sets every pixel of `bmp` to `colour`.
void PLFill(PLBmp& bmp, PLPixel32 colour);

// Copies `source` unscaled with its top-left corner at (x, y) of `destination`.
void PLCopy(PLBmp& destination, const PLBmp& source, int32_t x, int32_t y);

// Copies `source` scaled to width × height with its top-left corner at (x, y),
// by repeating or dropping pixels: the destination pixel at offset (u, v) of that
// rectangle takes the source pixel (u · source width / width, v · source height /
// height), in whole numbers. Width and height must be positive.
void PLStretchCopy(PLBmp& destination, const PLBmp& source, int32_t x, int32_t y, int32_t width, int32_t height);

// Covers `destination` with copies of `source` side by side, the first at (0, 0).
void PLTile(PLBmp& destination, const PLBmp& source);
