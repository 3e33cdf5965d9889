#pragma once

#include <cstdint>
#include <string>

namespace platform {

// How the desktop lays the wallpaper picture on the screen.
enum class WallpaperStyle {
    Center,  // the picture unscaled in the middle, margins in the desktop colour
    Tile,    // copies of the picture side by side from the top left
    Stretch, // the picture scaled to the whole screen
};

// One desktop's wallpaper setting. Each operation reaches the desktop's own settings
// service anew and keeps nothing between calls. Operations that can fail return false
// with `error` set to a sentence naming the desktop, the service and the fault; they
// never report a change that did not reach the desktop's settings. Any thread, one
// operation at a time per object.
class IWallpaperBackend {
public:
    virtual ~IWallpaperBackend() = default;

    // The desktop's name as users know it ("GNOME", "XFCE", "KDE Plasma", ...).
    virtual std::string Name() const = 0;

    // The desktop's style setting. A value other than the three styles reads as
    // Center; so does a desktop that has no style setting yet.
    virtual bool ReadStyle(WallpaperStyle& style, std::string& error) = 0;
    // Stores `style` so that the desktop redraws its current picture with it.
    virtual bool WriteStyle(WallpaperStyle style, std::string& error) = 0;
    // The picture file the desktop shows now; empty when there is none or the
    // service cannot be reached.
    virtual std::string CurrentWallpaper() = 0;
    // Makes the desktop show the picture file at `path` (an absolute path) with `style`.
    virtual bool Install(const std::string& path, WallpaperStyle style, std::string& error) = 0;
    // The colour of the margins around a centred picture, 0xRRGGBB: the desktop's
    // primary colour where it has one, else black.
    virtual std::uint32_t DesktopColour() = 0;
    // True when the desktop shows the new contents of a file whose name it already
    // shows. False for desktops that reload only when the setting changes: the
    // caller then alternates between two file names.
    virtual bool ReloadsSameFileName() const = 0;
};

}
