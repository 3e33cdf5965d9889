#include "wallpaper/BestFit.h"

#include <algorithm>

#include "image/PLBlit.h"
#include "image/PLBmp.h"

namespace wallpaper {

bool NeedsBestFit(int32_t width, int32_t height, int32_t screenWidth, int32_t screenHeight)
{
    return width != screenWidth && height != screenHeight;
}

PLPoint BestFitSize(int32_t width, int32_t height, int32_t screenWidth, int32_t screenHeight)
{
    const double fx = static_cast<double>(screenWidth) / width;
    const double fy = static_cast<double>(screenHeight) / height;
    // The limiting side takes the screen's size exactly: width · (screenWidth /
    // width) can come out a hair below screenWidth in floating point, and the
    // truncation would leave a one-pixel seam of desktop colour.
    if (fx <= fy)
        return PLPoint{screenWidth, std::clamp<int32_t>(static_cast<int32_t>(height * fx), 1, screenHeight)};
    return PLPoint{std::clamp<int32_t>(static_cast<int32_t>(width * fy), 1, screenWidth), screenHeight};
}

void DrawBestFit(const PLBmp& fitted, int32_t screenWidth, int32_t screenHeight, bool stretch, uint32_t colour,
                 PLBmp& canvas)
{
    canvas.Create(screenWidth, screenHeight, 32, false, false);
    PLFill(canvas, PLPixel32{static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                             static_cast<uint8_t>(colour >> 16), 0});
    const int32_t w = fitted.GetWidth();
    const int32_t h = fitted.GetHeight();
    if (!stretch) {
        PLCopy(canvas, fitted, (screenWidth - w) / 2, (screenHeight - h) / 2);
        return;
    }
    const double sx = static_cast<double>(screenWidth) / w;
    const double sy = static_cast<double>(screenHeight) / h;
    // The side that decides the scale covers the screen exactly; the other one
    // at least covers it (no seam from a product a hair below the screen's size).
    const int32_t sw = sx >= sy ? screenWidth : std::max(screenWidth, static_cast<int32_t>(w * sy));
    const int32_t sh = sx >= sy ? std::max(screenHeight, static_cast<int32_t>(h * sx)) : screenHeight;
    const auto x = static_cast<int32_t>((screenWidth - sw) * 0.5);
    const auto y = static_cast<int32_t>((screenHeight - sh) * 0.5);
    PLStretchCopy(canvas, fitted, x, y, sw, sh);
}

}
