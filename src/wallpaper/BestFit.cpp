#include "wallpaper/BestFit.h"

#include <algorithm>

#include "image/PLBlit.h"
#include "image/PLBmp.h"
#include "image/PLFilterResizeGaussian.h"

namespace wallpaper {

namespace {

constexpr double kGaussianRadius = 1.0;

double FitFactor(int32_t width, int32_t height, int32_t screenWidth, int32_t screenHeight)
{
    return std::min(static_cast<double>(screenWidth) / width, static_cast<double>(screenHeight) / height);
}

}

bool NeedsBestFit(int32_t width, int32_t height, int32_t screenWidth, int32_t screenHeight)
{
    return width != screenWidth && height != screenHeight;
}

PLPoint BestFitSize(int32_t width, int32_t height, int32_t screenWidth, int32_t screenHeight)
{
    const double f = FitFactor(width, height, screenWidth, screenHeight);
    // A picture far narrower than the screen keeps at least one pixel each way.
    return PLPoint{std::max<int32_t>(1, static_cast<int32_t>(width * f)),
                   std::max<int32_t>(1, static_cast<int32_t>(height * f))};
}

void RenderBestFit(PLBmp& picture, int32_t screenWidth, int32_t screenHeight, bool stretch, uint32_t colour,
                   PLBmp& canvas)
{
    canvas.Create(screenWidth, screenHeight, 32, false, false);
    PLFill(canvas, PLPixel32{static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                             static_cast<uint8_t>(colour >> 16), 0});
    const int32_t w = picture.GetWidth();
    const int32_t h = picture.GetHeight();
    if (w > screenWidth || h > screenHeight || (w < screenWidth && h < screenHeight)) {
        const PLPoint size = BestFitSize(w, h, screenWidth, screenHeight);
        PLFilterResizeGaussian(size.x, size.y, kGaussianRadius).ApplyInPlace(picture);
    }
    const int32_t fittedWidth = picture.GetWidth();
    const int32_t fittedHeight = picture.GetHeight();
    if (!stretch) {
        PLCopy(canvas, picture, (screenWidth - fittedWidth) / 2, (screenHeight - fittedHeight) / 2);
        return;
    }
    const double s = std::max(static_cast<double>(screenWidth) / fittedWidth,
                              static_cast<double>(screenHeight) / fittedHeight);
    const auto x = static_cast<int32_t>((screenWidth - s * fittedWidth) * 0.5);
    const auto y = static_cast<int32_t>((screenHeight - s * fittedHeight) * 0.5);
    PLStretchCopy(canvas, picture, x, y, static_cast<int32_t>(fittedWidth * s),
                  static_cast<int32_t>(fittedHeight * s));
}

}
