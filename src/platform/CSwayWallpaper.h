#pragma once

#include <string>

#include "platform/CRecordedWallpaperBackend.h"

namespace platform {

// sway (and its IPC): the command "output * bg FILE MODE COLOUR" on the socket
// named by SWAYSOCK makes sway start its background drawer with the picture on
// every output, now and for outputs that come later. sway cannot be asked for
// the background it shows, so the picture's path and the style are our own record
// in the settings (section CSwayWallpaper), as on bare X11. sway expands the file
// argument like a shell word, so the path goes in single quotes inside the
// command's double quotes; a path that cannot be quoted that way is refused.
class CSwayWallpaper final : public CRecordedWallpaperBackend {
public:
    CSwayWallpaper();
    std::string Name() const override { return "sway"; }
    // The margin colour the command gives sway.
    std::uint32_t DesktopColour() override { return 0; }
    // Every command starts the drawer anew, which reads the file again.
    bool ReloadsSameFileName() const override { return true; }

    // The command that shows `path` in `style`; empty when the path holds a quote,
    // a backslash or a control character.
    static std::string BackgroundCommand(const std::string& path, WallpaperStyle style);

protected:
    bool Show(const std::string& path, WallpaperStyle style, std::string& error) override;
};

}
