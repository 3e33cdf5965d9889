#pragma once

#include <string>

#include "platform/IWallpaperBackend.h"

namespace platform {

// A Wayland session whose compositor offers no wallpaper service we can use (a
// wlroots compositor other than sway, for instance): the root window of an X
// server for X11 programs is never shown there, so drawing on it would change
// nothing. Every change fails with a message in the user's language that names
// the compositor and the desktops where the wallpaper works.
class CNoWallpaperService final : public IWallpaperBackend {
public:
    // `compositor` as users know it; empty when the session does not say.
    explicit CNoWallpaperService(std::string compositor);

    std::string Name() const override { return m_compositor; }
    // There is no setting to read: Center.
    bool ReadStyle(WallpaperStyle& style, std::string& error) override;
    bool WriteStyle(WallpaperStyle style, std::string& error) override;
    std::string CurrentWallpaper() override { return {}; }
    bool Install(const std::string& path, WallpaperStyle style, std::string& error) override;
    std::uint32_t DesktopColour() override { return 0; }
    bool ReloadsSameFileName() const override { return true; }

    // The message every change fails with, in the user's language.
    std::string Message() const;

    // Its English pattern; %s is the compositor.
    static constexpr const char* kNoServiceText =
        "The wallpaper cannot be set: the %s session offers no wallpaper service that this program can use "
        "(it sets the wallpaper on GNOME, KDE Plasma, Cinnamon, MATE, XFCE, sway and X11 desktops).";

private:
    std::string m_compositor;
};

}
