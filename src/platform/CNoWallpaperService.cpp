/*
 * Stands in as the wallpaper backend where nothing can set the wallpaper: style reads report
 * Center, and every write fails with a translated message that names the compositor.
 */
#include "platform/CNoWallpaperService.h"

#include "app/CTranslator.h"
#include "app/TextTables.h"
#include "util/FormatText.h"

namespace platform {

CNoWallpaperService::CNoWallpaperService(std::string compositor)
    : m_compositor(compositor.empty() ? "Wayland" : std::move(compositor))
{
}

std::string CNoWallpaperService::Message() const
{
    app::CTranslator& translator = app::CTranslator::Global();
    // Registers the wallpaper texts with the global translator before the lookup, so the pattern
    // is found even if nothing registered it earlier.
    app::RegisterWallpaperTexts(translator);
    return util::FormatText(translator.Translate(kNoServiceText), {m_compositor});
}

bool CNoWallpaperService::ReadStyle(WallpaperStyle& style, std::string&)
{
    style = WallpaperStyle::Center;
    return true;
}

bool CNoWallpaperService::WriteStyle(WallpaperStyle, std::string& error)
{
    error = Message();
    return false;
}

bool CNoWallpaperService::Install(const std::string&, WallpaperStyle, std::string& error)
{
    error = Message();
    return false;
}

}
