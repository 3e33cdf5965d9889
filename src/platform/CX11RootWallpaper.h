#pragma once

#include "platform/CRecordedWallpaperBackend.h"

class PLBmp;

namespace platform {

// A bare X11 session without a desktop program: the picture is drawn by us into a
// pixmap the size of the root window, which becomes the root window's background
// and is published with the _XROOTPMAP_ID / ESETROOT_PMAP_ID convention, so that
// terminals and panels with see-through backgrounds find it. The pixmap outlives
// this process (the connection closes in RetainPermanent mode); the next setter
// frees it. The picture's path and the style are our own record in the settings
// (section CX11RootWallpaper), since X keeps no such values.
class CX11RootWallpaper final : public CRecordedWallpaperBackend {
public:
    CX11RootWallpaper();
    std::string Name() const override { return "X11"; }
    std::uint32_t DesktopColour() override { return 0; }
    // Every install draws the file's pixels anew.
    bool ReloadsSameFileName() const override { return true; }

    // The size of the default screen's root window in pixels; false without an X
    // display.
    static bool ScreenSize(int& width, int& height);

    // The root window's picture: `picture` laid on a width × height canvas of the
    // colour `background` (0xRRGGBB) in `style` (Stretch scales it bilinearly to
    // the whole canvas). Both bitmaps have 32 bits per pixel.
    static void Render(const PLBmp& picture, WallpaperStyle style, std::uint32_t background, PLBmp& canvas,
                       int width, int height);

protected:
    bool Show(const std::string& path, WallpaperStyle style, std::string& error) override;
};

}
