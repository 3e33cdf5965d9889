#pragma once

#include <cstdint>

#include "image/PLPoint.h"

class PLBmp;

namespace wallpaper {

// The best-fit rendering of a picture onto a screen-sized canvas.

// True when a picture of width × height is fitted to a screenWidth × screenHeight
// canvas: it differs from the screen in both dimensions. A picture that matches
// the screen in one dimension is written as it is.
bool NeedsBestFit(int32_t width, int32_t height, int32_t screenWidth, int32_t screenHeight);

// The size a width × height picture is resized to: both scaled by
// f = min(screenWidth / width, screenHeight / height) in floating point, truncated.
PLPoint BestFitSize(int32_t width, int32_t height, int32_t screenWidth, int32_t screenHeight);

// Resizes `picture` (32 bits per pixel) in place to BestFitSize with the Gaussian
// filter of radius 1.0, then draws it onto `canvas`, re-created at the screen's
// size: filled with `colour` (0xRRGGBB), the picture centred unscaled, or with
// `stretch` scaled by s = max(screenWidth / w', screenHeight / h') (pixels
// repeated) so that it covers the canvas, the overhang cut off equally on both
// sides. Throws PLTextException (a canvas too large for the library's limits).
void RenderBestFit(PLBmp& picture, int32_t screenWidth, int32_t screenHeight, bool stretch, uint32_t colour,
                   PLBmp& canvas);

}
