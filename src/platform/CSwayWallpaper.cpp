/*
 * Shows a picture on sway by sending one background command over its IPC socket, while the base
 * class records the path and style.
 */
#include "platform/CSwayWallpaper.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/CSwayIpc.h"
#include "platform/WallpaperStyleValues.h"

namespace platform {

namespace {

constexpr WallpaperStyleValues<const char*> kModes{"center", "tile", "stretch"};

constexpr const char* kPrefix = "sway wallpaper: ";

std::string Prefix()
{
    return kPrefix;
}

}

std::string CSwayWallpaper::BackgroundCommand(const std::string& path, WallpaperStyle style)
{
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        // Any of these characters would end or break the quoted word, so such a path gets no
        // command.
        if (c == '\'' || c == '"' || c == '\\' || byte < 0x20 || byte == 0x7F)
            return {};
    }
    // For /tmp/a b.png the result is output * bg "'/tmp/a b.png'", then the style's mode word and
    // #000000 as the margin colour.
    return "output * bg \"'" + path + "'\" " + kModes.Of(style) + " #000000";
}

CSwayWallpaper::CSwayWallpaper()
    : CRecordedWallpaperBackend("CSwayWallpaper", kPrefix)
{
}

bool CSwayWallpaper::Show(const std::string& path, WallpaperStyle style, std::string& error)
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
    // An empty SWAYSOCK is treated like a missing one.
    if (!socket || !socket[0]) {
        error = Prefix() + "SWAYSOCK is not set, so sway's IPC socket cannot be found";
        return false;
    }
    std::string failure;
    // A new client for each call, so the socket SWAYSOCK names at this moment is the one used.
    if (CSwayIpc(socket).RunCommand(command, failure))
        return true;
    error = Prefix() + failure;
    return false;
}

}
