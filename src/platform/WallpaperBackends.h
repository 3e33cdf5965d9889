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
    Sway,
    BareX11,  // anything else on X11
    NoWaylandService, // anything else on Wayland
};

// The session a backend is chosen for.
struct WallpaperSession {
    std::string currentDesktop; // XDG_CURRENT_DESKTOP
    bool swaySocket = false;    // SWAYSOCK is set
    bool wayland = false;       // WAYLAND_DISPLAY is set
};

// The desktop named by a value of XDG_CURRENT_DESKTOP: a colon-separated list,
// most specific first; the first entry that names a known desktop (without regard
// to case) decides.
WallpaperDesktop WallpaperDesktopOf(const std::string& currentDesktop);
// The desktop of `session`: a desktop named as above; else sway where its socket
// is announced; else the compositor without a wallpaper service on Wayland, and
// bare X11 everywhere else.
WallpaperDesktop WallpaperDesktopOf(const WallpaperSession& session);

// `currentDesktop` names the compositor in the message of NoWaylandService.
std::unique_ptr<IWallpaperBackend> CreateWallpaperBackend(WallpaperDesktop desktop,
                                                          const std::string& currentDesktop = {});
// The backend of the running session (XDG_CURRENT_DESKTOP, SWAYSOCK, WAYLAND_DISPLAY).
std::unique_ptr<IWallpaperBackend> CreateWallpaperBackend();

}
