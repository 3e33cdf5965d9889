#pragma once

#include "platform/IWallpaperBackend.h"

namespace platform {

// XFCE: the xfconf channel "xfce4-desktop", reached on the session bus through the
// xfconf daemon's own interface. Every existing backdrop, that is every property
// /backdrop/screen*/monitor*/workspace*/last-image, gets the picture's path, and
// its sibling "image-style" the style (1 centred, 2 tiled, 3 stretched). A channel
// without any backdrop fails: the desktop names its backdrops after its monitors,
// and a guessed name would be one it never reads.
class CXfconfWallpaper final : public IWallpaperBackend {
public:
    std::string Name() const override { return "XFCE"; }
    bool ReadStyle(WallpaperStyle& style, std::string& error) override;
    bool WriteStyle(WallpaperStyle style, std::string& error) override;
    std::string CurrentWallpaper() override;
    bool Install(const std::string& path, WallpaperStyle style, std::string& error) override;
    // XFCE keeps its colours per backdrop as numbers, not as one primary colour.
    std::uint32_t DesktopColour() override { return 0; }
    // The desktop redraws when last-image changes, not when the file does.
    bool ReloadsSameFileName() const override { return false; }
};

}
