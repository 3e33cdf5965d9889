/*
 * Keeps a backend's wallpaper record in its own settings section, while a subclass's Show puts the
 * picture on screen. Install shows the picture first and records the path and style only after
 * that succeeds. WriteStyle installs the recorded picture, if there is one, again with the new
 * style and then records the style. ReadStyle and CurrentWallpaper read the record back.
 */
#include "platform/CRecordedWallpaperBackend.h"

#include "app/CSettingsStore.h"
#include "platform/WallpaperStyleValues.h"

namespace platform {

namespace {

constexpr const char* kPathKey = "strWallpaper";
constexpr const char* kStyleKey = "iStyle";
// Maps each style to the number stored under kStyleKey, and back.
constexpr WallpaperStyleValues<int> kStyleNumbers{0, 1, 2};

}

CRecordedWallpaperBackend::CRecordedWallpaperBackend(const char* section, const char* errorPrefix)
    : m_section(section), m_errorPrefix(errorPrefix)
{
}

bool CRecordedWallpaperBackend::ReadStyle(WallpaperStyle& style, std::string&)
{
    const int center = kStyleNumbers.Of(WallpaperStyle::Center);
    // A section without the key yields Center's number, so ReadStyle never fails.
    style = kStyleNumbers.StyleOf(app::CSettingsStore::GetProfileInt(m_section, kStyleKey, center));
    return true;
}

bool CRecordedWallpaperBackend::WriteStyle(WallpaperStyle style, std::string& error)
{
    const std::string current = CurrentWallpaper();
    // With no recorded picture, only the style is written; a failed re-show leaves the record as
    // it was.
    if (!current.empty() && !Install(current, style, error))
        return false;
    if (app::CSettingsStore::WriteProfileInt(m_section, kStyleKey, kStyleNumbers.Of(style)))
        return true;
    error = std::string(m_errorPrefix) + "the style could not be recorded in the settings file";
    return false;
}

std::string CRecordedWallpaperBackend::CurrentWallpaper()
{
    return app::CSettingsStore::GetProfileString(m_section, kPathKey, "");
}

bool CRecordedWallpaperBackend::Install(const std::string& path, WallpaperStyle style, std::string& error)
{
    if (!Show(path, style, error))
        return false;
    if (app::CSettingsStore::WriteProfileString(m_section, kPathKey, path)
        && app::CSettingsStore::WriteProfileInt(m_section, kStyleKey, kStyleNumbers.Of(style)))
        return true;
    error = std::string(m_errorPrefix) + "the picture is shown but could not be recorded in the settings file";
    return false;
}

}
