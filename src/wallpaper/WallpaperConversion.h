#pragma once

#include <cstdint>
#include <string>

#include "platform/IWallpaperBackend.h"

class PLAnyBmp;
class PLBmp;

namespace wallpaper {

// What turning a picture into the wallpaper file needs. The wallpaper helper fills
// it on the window thread, where the desktop's services are asked; the steps
// below touch no desktop service and no window, so they run on any thread.
struct ConversionPlan {
    std::string source;    // the picture file
    std::string target;    // the wallpaper file to write
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    bool bestFit = false;  // fit to the screen when the picture's size asks for it
    bool stretch = false;  // the fitted picture covers the screen
    uint32_t colour = 0;   // the margins of a fitted picture, 0xRRGGBB
    platform::WallpaperStyle style = platform::WallpaperStyle::Center;
    bool alternate = false; // the target alternates between two names
};

// The status texts of the install's steps. They exist in German only and are
// shown in both languages.
inline constexpr const char* kStatusLoading = "Lade Quelldatei...";
inline constexpr const char* kStatusResizing = "Gr\xF6\xDF" "e anpassen...";
inline constexpr const char* kStatusWriting = "Schreibe neue Bitmap...";
inline constexpr const char* kStatusInstalling = "Setze Wallpaper...";
inline constexpr const char* kStatusDone = "Fertig.";
inline constexpr const char* kStatusFailed = "Fehler !";

// Decodes plan.source at 32 bits into `picture`, already resized to the best-fit
// size when it will be fitted. Returns true when it will be fitted (FitToScreen
// next). Throws PLTextException.
bool DecodeForPlan(const ConversionPlan& plan, PLAnyBmp& picture);
// Draws the resized picture onto a screen-sized `canvas`. Throws PLTextException.
void FitToScreen(const ConversionPlan& plan, const PLBmp& picture, PLAnyBmp& canvas);
// Writes `bmp` to plan.target (WallpaperFile::Write). Throws PLTextException.
void WriteForPlan(const ConversionPlan& plan, const PLBmp& bmp);

}
