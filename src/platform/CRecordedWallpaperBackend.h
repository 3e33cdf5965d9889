#pragma once

#include <string>

#include "platform/IWallpaperBackend.h"

namespace platform {

// A desktop that cannot be asked which picture and style it shows (bare X11,
// sway): the backend shows the picture itself and keeps its own record of the
// picture's path and the style in the settings, in a section of its own (keys
// "strWallpaper" and "iStyle"; no record reads as Center).
class CRecordedWallpaperBackend : public IWallpaperBackend {
public:
    bool ReadStyle(WallpaperStyle& style, std::string& error) override;
    // Records the style and shows the recorded picture again with it.
    bool WriteStyle(WallpaperStyle style, std::string& error) override;
    std::string CurrentWallpaper() override;
    // Shows the picture, then records it and the style.
    bool Install(const std::string& path, WallpaperStyle style, std::string& error) override;

protected:
    // `section` names the record's settings section; `errorPrefix` starts the
    // record's error texts.
    CRecordedWallpaperBackend(const char* section, const char* errorPrefix);

    // Puts the picture on the desktop in `style`; the error text is complete.
    virtual bool Show(const std::string& path, WallpaperStyle style, std::string& error) = 0;

private:
    const char* m_section;
    const char* m_errorPrefix;
};

}
