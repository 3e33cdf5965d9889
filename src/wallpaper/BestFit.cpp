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
    const double f = std::min(static_cast<double>(screenWidth) / width, static_cast<double>(screenHeight) / height);
    // A picture far narrower than the screen keeps at least one pixel each way.
    return PLPoint{std::max<int32_t>(1, static_cast<int32_t>(width * f)),
                   std::max<int32_t>(1, static_cast<int32_t>(height * f))};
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
    const double s = std::max(static_cast<double>(screenWidth) / w, static_cast<double>(screenHeight) / h);
    const auto x = static_cast<int32_t>((screenWidth - s * w) * 0.5);
    const auto y = static_cast<int32_t>((screenHeight - s * h) * 0.5);
    PLStretchCopy(canvas, fitted, x, y, static_cast<int32_t>(w * s), static_cast<int32_t>(h * s));
}

}
