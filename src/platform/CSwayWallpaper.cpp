#include "platform/CSwayWallpaper.h"

#include <unistd.h>

#include <cstdlib>

#include "app/CSettingsStore.h"
#include "platform/CSwayIpc.h"
#include "platform/WallpaperStyleValues.h"

namespace platform {

namespace {

constexpr const char* kSection = "CSwayWallpaper";
constexpr const char* kPathKey = "strWallpaper";
constexpr const char* kStyleKey = "iStyle";
constexpr WallpaperStyleValues<int> kStyleNumbers{0, 1, 2};
constexpr WallpaperStyleValues<const char*> kModes{"center", "tile", "stretch"};

std::string Prefix()
{
    return "sway wallpaper: ";
}

WallpaperStyle RecordedStyle()
{
    const int center = kStyleNumbers.Of(WallpaperStyle::Center);
    return kStyleNumbers.StyleOf(app::CSettingsStore::GetProfileInt(kSection, kStyleKey, center));
}

}

std::string CSwayWallpaper::BackgroundCommand(const std::string& path, WallpaperStyle style)
{
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\'' || c == '"' || c == '\\' || byte < 0x20 || byte == 0x7F)
            return {};
    }
    return "output * bg \"'" + path + "'\" " + kModes.Of(style) + " #000000";
}

bool CSwayWallpaper::ReadStyle(WallpaperStyle& style, std::string&)
{
    style = RecordedStyle();
    return true;
}

bool CSwayWallpaper::WriteStyle(WallpaperStyle style, std::string& error)
{
    const std::string current = CurrentWallpaper();
    if (!current.empty() && !Install(current, style, error))
        return false;
    if (app::CSettingsStore::WriteProfileInt(kSection, kStyleKey, kStyleNumbers.Of(style)))
        return true;
    error = Prefix() + "the style could not be recorded in the settings file";
    return false;
}

std::string CSwayWallpaper::CurrentWallpaper()
{
    return app::CSettingsStore::GetProfileString(kSection, kPathKey, "");
}

bool CSwayWallpaper::Install(const std::string& path, WallpaperStyle style, std::string& error)
{
    const std::string command = BackgroundCommand(path, style);
    if (command.empty()) {
        error = Prefix() + path
                + " holds a quote, a backslash or a control character, which sway cannot take in a file name";
        return false;
    }
    // sway accepts a missing file and only logs it: check it here, where it can be said.
    if (::access(path.c_str(), R_OK) != 0) {
        error = Prefix() + path + " cannot be read";
        return false;
    }
    const char* socket = std::getenv("SWAYSOCK");
    if (!socket || !socket[0]) {
        error = Prefix() + "SWAYSOCK is not set, so sway's IPC socket cannot be found";
        return false;
    }
    std::string failure;
    if (!CSwayIpc(socket).RunCommand(command, failure)) {
        error = Prefix() + failure;
        return false;
    }
    if (app::CSettingsStore::WriteProfileString(kSection, kPathKey, path)
        && app::CSettingsStore::WriteProfileInt(kSection, kStyleKey, kStyleNumbers.Of(style)))
        return true;
    error = Prefix() + "the picture is shown but could not be recorded in the settings file";
    return false;
}

}
