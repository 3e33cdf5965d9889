/*
 * Picks the wallpaper backend for the running session. The entries of XDG_CURRENT_DESKTOP are
 * matched against a table of name fragments. Only when none of them matches do the sway socket and
 * the Wayland display decide. The resulting desktop then selects one backend class.
 * CreateWallpaperBackend without arguments reads the environment and runs this whole path.
 */
#include "platform/WallpaperBackends.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "platform/CGSettingsWallpaper.h"
#include "platform/CNoWallpaperService.h"
#include "platform/CPlasmaWallpaper.h"
#include "platform/CSwayWallpaper.h"
#include "platform/CX11RootWallpaper.h"
#include "platform/CXfconfWallpaper.h"

namespace platform {

namespace {

struct DesktopName {
    const char* part; // contained in the entry
    WallpaperDesktop desktop;
};

// Cinnamon before GNOME: "X-Cinnamon" sessions are GNOME-based but keep their own
// settings.
const DesktopName kNames[] = {
    {"cinnamon", WallpaperDesktop::Cinnamon}, {"gnome", WallpaperDesktop::Gnome},
    {"unity", WallpaperDesktop::Gnome},       {"budgie", WallpaperDesktop::Gnome},
    {"pantheon", WallpaperDesktop::Gnome},    {"mate", WallpaperDesktop::Mate},
    {"xfce", WallpaperDesktop::Xfce},         {"kde", WallpaperDesktop::Plasma},
    {"sway", WallpaperDesktop::Sway},
};

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    // A variable that is set to an empty value counts as unset.
    return value && value[0];
}

}

WallpaperDesktop WallpaperDesktopOf(const std::string& currentDesktop)
{
    std::istringstream entries(currentDesktop);
    std::string entry;
    // Entries are taken in order and the table is searched for each one, so the earliest matching
    // entry wins: "ubuntu:GNOME" skips "ubuntu" and gives Gnome.
    while (std::getline(entries, entry, ':')) {
        std::transform(entry.begin(), entry.end(), entry.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        for (const DesktopName& name : kNames)
            if (entry.find(name.part) != std::string::npos)
                return name.desktop;
    }
    // An empty value, or one that names no known desktop, falls back to bare X11.
    return WallpaperDesktop::BareX11;
}

WallpaperDesktop WallpaperDesktopOf(const WallpaperSession& session)
{
    const WallpaperDesktop named = WallpaperDesktopOf(session.currentDesktop);
    if (named != WallpaperDesktop::BareX11)
        return named;
    // A named desktop outranks the sway socket, and the sway socket outranks the Wayland display.
    if (session.swaySocket)
        return WallpaperDesktop::Sway;
    return session.wayland ? WallpaperDesktop::NoWaylandService : WallpaperDesktop::BareX11;
}

std::unique_ptr<IWallpaperBackend> CreateWallpaperBackend(WallpaperDesktop desktop, const std::string& currentDesktop)
{
    switch (desktop) {
    case WallpaperDesktop::Gnome:
        return std::make_unique<CGSettingsWallpaper>(CGSettingsWallpaper::Desktop::Gnome);
    case WallpaperDesktop::Cinnamon:
        return std::make_unique<CGSettingsWallpaper>(CGSettingsWallpaper::Desktop::Cinnamon);
    case WallpaperDesktop::Mate:
        return std::make_unique<CGSettingsWallpaper>(CGSettingsWallpaper::Desktop::Mate);
    case WallpaperDesktop::Xfce:
        return std::make_unique<CXfconfWallpaper>();
    case WallpaperDesktop::Plasma:
        return std::make_unique<CPlasmaWallpaper>();
    case WallpaperDesktop::Sway:
        return std::make_unique<CSwayWallpaper>();
    case WallpaperDesktop::NoWaylandService:
        // The most specific entry names the compositor.
        return std::make_unique<CNoWallpaperService>(currentDesktop.substr(0, currentDesktop.find(':')));
    case WallpaperDesktop::BareX11:
        break;
    }
    // BareX11 falls through the switch to the X11 root-window backend.
    return std::make_unique<CX11RootWallpaper>();
}

std::unique_ptr<IWallpaperBackend> CreateWallpaperBackend()
{
    const char* current = std::getenv("XDG_CURRENT_DESKTOP");
    WallpaperSession session{current ? current : "", IsSet("SWAYSOCK"), IsSet("WAYLAND_DISPLAY")};
    return CreateWallpaperBackend(WallpaperDesktopOf(session), session.currentDesktop);
}

}
