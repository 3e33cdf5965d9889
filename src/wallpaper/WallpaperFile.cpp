/*
 * Builds the names of the wallpaper file pair and writes the bitmap to one of them. PathOf gives
 * the base name or its "-2" twin, NextPath and OtherPath choose between the two, and Write
 * replaces the file whole.
 */
#include "wallpaper/WallpaperFile.h"

#include <filesystem>

#include "app/CSettingsStore.h"
#include "image/PLBmpEncoder.h"
#include "image/PLTextException.h"
#include "util/AtomicFile.h"
#include "util/Folders.h"

namespace wallpaper {

namespace {

constexpr const char* kSuffix = ".m_bmp";

}

std::string WallpaperFile::PathOf(int number)
{
    std::string path = util::GetWindowsFolder() + "/" + app::CSettingsStore::GetProfileName();
    // Only 2 selects the second name; any other number gives the first.
    if (number == 2)
        path += "-2";
    return path + kSuffix;
}

std::string WallpaperFile::NextPath(const std::string& current, bool alternate)
{
    // Example: with `alternate`, a current path equal to the "-2" name, an unknown path or an
    // empty one all give the first name.
    if (alternate && current == PathOf(1))
        return PathOf(2);
    return PathOf(1);
}

std::string WallpaperFile::OtherPath(const std::string& path)
{
    return path == PathOf(1) ? PathOf(2) : PathOf(1);
}

void WallpaperFile::Write(const std::string& path, const PLBmp& bmp)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // Failures to create the folder are not thrown here; only the result of the replace decides
    // whether Write throws.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    std::string error;
    // Only this user reads the file: the desktop runs as the user.
    const bool replaced = util::ReplaceFile(
        path, 0600, [&bmp](const std::string& temporary) { PLBmpEncoder().EncodeToFile(temporary, bmp); }, error);
    if (!replaced)
        throw PLTextException(PL_ERR_OPEN_FAILED, error);
}

}
