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

// The size a width × height picture is resized to (shrunk when it is larger than
// the screen in a dimension, else enlarged): both scaled by
// f = min(screenWidth / width, screenHeight / height) in floating point, truncated,
// except that the limiting side becomes the screen's size exactly (no seam).
PLPoint BestFitSize(int32_t width, int32_t height, int32_t screenWidth, int32_t screenHeight);

// The Gaussian radius of the best-fit resize.
inline constexpr double kBestFitRadius = 1.0;

// Draws `fitted` (already resized to BestFitSize, 32 bits per pixel) onto `canvas`,
// re-created at the screen's size and filled with `colour` (0xRRGGBB): centred
// unscaled, or with `stretch` scaled by s = max(screenWidth / w', screenHeight /
// h') (pixels repeated) so that it covers the canvas, the overhang cut off equally
// on both sides. Throws PLTextException (a canvas beyond the library's limits).
void DrawBestFit(const PLBmp& fitted, int32_t screenWidth, int32_t screenHeight, bool stretch, uint32_t colour,
                 PLBmp& canvas);

}
