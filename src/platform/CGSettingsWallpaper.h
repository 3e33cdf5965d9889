#pragma once

#include "platform/IWallpaperBackend.h"

namespace platform {

// The desktops that keep their wallpaper in GSettings: the GNOME family (GNOME,
// Unity, Budgie, Pantheon), Cinnamon and MATE. Each names its schema, its picture
// key (a file URI, or a plain path for MATE) and shares the key "picture-options"
// with the words "centered", "wallpaper" and "stretched"; "primary-color" is the
// desktop colour. GSettings is reached through GIO with the process's settings
// backend (dconf on a desktop; tests use the keyfile backend).
class CGSettingsWallpaper final : public IWallpaperBackend {
public:
    enum class Desktop {
        Gnome,
        Cinnamon,
        Mate,
    };

    explicit CGSettingsWallpaper(Desktop desktop);

    std::string Name() const override;
    bool ReadStyle(WallpaperStyle& style, std::string& error) override;
    bool WriteStyle(WallpaperStyle style, std::string& error) override;
    std::string CurrentWallpaper() override;
    bool Install(const std::string& path, WallpaperStyle style, std::string& error) override;
    std::uint32_t DesktopColour() override;
    // These desktops reload when the picture key changes; a rewritten file under
    // the same name is not noticed by all of them.
    bool ReloadsSameFileName() const override { return false; }

private:
    Desktop m_desktop;
};

}
