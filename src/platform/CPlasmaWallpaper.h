#pragma once

#include <string>

#include "platform/IWallpaperBackend.h"

namespace platform {

// KDE Plasma: a desktop script run by plasmashell (org.kde.plasmashell, object
// /PlasmaShell, method evaluateScript on the session bus). Every desktop gets the
// wallpaper plugin org.kde.image with the keys Image (a file URI) and FillMode
// (6 centred, 3 tiled, 0 stretched). The scripts print "key=value" lines, which is
// all that comes back from plasmashell.
class CPlasmaWallpaper final : public IWallpaperBackend {
public:
    std::string Name() const override { return "KDE Plasma"; }
    bool ReadStyle(WallpaperStyle& style, std::string& error) override;
    bool WriteStyle(WallpaperStyle style, std::string& error) override;
    std::string CurrentWallpaper() override;
    bool Install(const std::string& path, WallpaperStyle style, std::string& error) override;
    // The image plugin keeps its margin colour as a plugin value of its own; black here.
    std::uint32_t DesktopColour() override { return 0; }
    // Plasma does not reload an unchanged Image value.
    bool ReloadsSameFileName() const override { return false; }

    // The scripts, for the tests' stand-in. `fileUri` must already be a file URI.
    static std::string SetScript(const std::string* fileUri, WallpaperStyle style);
    static std::string ReadScript();

private:
    // Runs `script`; true with plasmashell's printed output in `output`.
    bool Evaluate(const std::string& script, std::string& output, std::string& error);
    // Runs a SetScript; true when it changed at least one desktop.
    bool RunSetScript(const std::string& script, std::string& error);
    // The first desktop's Image and FillMode ("" where absent).
    bool ReadValues(std::string& image, std::string& fillMode, std::string& error);
};

}
