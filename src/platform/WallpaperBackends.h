#pragma once

#include <memory>
#include <string>

#include "platform/IWallpaperBackend.h"

namespace platform {

// The desktops with a wallpaper backend of their own.
enum class WallpaperDesktop {
    Gnome,    // GNOME, Unity, Budgie, Pantheon
    Cinnamon,
    Mate,
    Xfce,
    Plasma,
    BareX11,  // anything else
};

// The desktop named by a value of XDG_CURRENT_DESKTOP: a colon-separated list,
// most specific first; the first entry that names a known desktop (without regard
// to case) decides.
WallpaperDesktop WallpaperDesktopOf(const std::string& currentDesktop);

std::unique_ptr<IWallpaperBackend> CreateWallpaperBackend(WallpaperDesktop desktop);
// The backend of the running session (XDG_CURRENT_DESKTOP).
std::unique_ptr<IWallpaperBackend> CreateWallpaperBackend();

}
