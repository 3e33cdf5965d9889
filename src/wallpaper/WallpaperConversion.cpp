#include "wallpaper/WallpaperConversion.h"

#include "image/PLAnyBmp.h"
#include "image/PLAnyPicDecoder.h"
#include "image/PLGaussianContribDef.h"
#include "wallpaper/BestFit.h"
#include "wallpaper/WallpaperFile.h"

namespace wallpaper {

bool DecodeForPlan(const ConversionPlan& plan, PLAnyBmp& picture)
{
    // A picture that will be fitted to the screen is resized while it is decoded,
    // on a second core where there is one; it never exists whole in memory.
    bool fitted = false;
    const auto chooseSize = [&plan, &fitted](int32_t width, int32_t height) {
        fitted = plan.bestFit && plan.screenWidth > 0 && plan.screenHeight > 0
                 && NeedsBestFit(width, height, plan.screenWidth, plan.screenHeight);
        return fitted ? BestFitSize(width, height, plan.screenWidth, plan.screenHeight) : PLPoint{width, height};
    };
    PLAnyPicDecoder().DecodeFromFileResized(plan.source, picture, PLGaussianContribDef(kBestFitRadius), chooseSize);
    return fitted;
}

void FitToScreen(const ConversionPlan& plan, const PLBmp& picture, PLAnyBmp& canvas)
{
    DrawBestFit(picture, plan.screenWidth, plan.screenHeight, plan.stretch, plan.colour, canvas);
}

void WriteForPlan(const ConversionPlan& plan, const PLBmp& bmp)
{
    WallpaperFile::Write(plan.target, bmp);
}

}
