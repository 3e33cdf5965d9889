/*
 * Installs one image file as the desktop wallpaper: checks the arguments and the optional style,
 * selects the saver's settings profile, installs silent services, measures the screen and hands
 * the file to the wallpaper helper built on the platform's backend. The services are cleared right
 * after Install, before the result is examined. Success prints the backend's name; every failure
 * prints one line through Fail.
 */
#include "tool/WallpaperCommand.h"

#include <cstdio>
#include <optional>

#include "app/AppContext.h"
#include "app/CSettingsStore.h"
#include "app/IAppServices.h"
#include "platform/CX11RootWallpaper.h"
#include "platform/WallpaperBackends.h"
#include "wallpaper/CSilentProgress.h"
#include "wallpaper/CWallpaperHelper.h"

namespace {

constexpr const char* kSaverProfile = "zandoro-saver";
constexpr const char* kUsage = "usage: zandoro-tool wallpaper FILE [--style center|tile|stretch]";

int Fail(const std::string& message)
{
    std::string line = message;
    // Drops trailing line breaks and turns inner ones into spaces so the message stays one line:
    // "a\nb\n" prints as "a b".
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    for (char& c : line)
        if (c == '\n')
            c = ' ';
    std::fprintf(stderr, "zandoro-tool wallpaper: %s\n", line.c_str());
    return 2;
}

// The helper's messages become the command's one line instead of a box.
class QuietServices final : public app::IAppServices {
public:
    // Messages are dropped here; on failure the printed text comes from the helper's LastError.
    void ShowMessage(const std::string&, app::MessageIcon) override {}
    void RequestQuit(int) override {}
};

std::optional<platform::WallpaperStyle> StyleNamed(const std::string& name)
{
    if (name == "center")
        return platform::WallpaperStyle::Center;
    if (name == "tile")
        return platform::WallpaperStyle::Tile;
    if (name == "stretch")
        return platform::WallpaperStyle::Stretch;
    return std::nullopt;
}

}

int RunWallpaper(const std::vector<std::string>& args)
{
    std::optional<platform::WallpaperStyle> style;
    // Only two shapes are accepted: FILE alone, or FILE --style NAME with the style after the
    // file.
    if (args.size() == 3 && args[1] == "--style") {
        style = StyleNamed(args[2]);
        if (!style)
            return Fail("--style must be center, tile or stretch");
    } else if (args.size() != 1) {
        return Fail(kUsage);
    }
    // Set before the helper is constructed, so it works with the saver's settings.
    app::CSettingsStore::SetProfileName(kSaverProfile);
    QuietServices services;
    app::AppContext::SetServices(&services);
    int width = 0;
    int height = 0;
    platform::CX11RootWallpaper::ScreenSize(width, height);
    wallpaper::CWallpaperHelper helper(platform::CreateWallpaperBackend(), width, height);
    // Without --style the helper is given no style, which leaves the desktop's own.
    if (style)
        helper.UseStyle(*style);
    wallpaper::CSilentProgress progress;
    const wallpaper::InstallResult result = helper.Install(args[0], progress);
    app::AppContext::SetServices(nullptr);
    if (result != wallpaper::InstallResult::Installed)
        return Fail(helper.LastError());
    std::printf("%s\n", helper.Backend().Name().c_str());
    return 0;
}
