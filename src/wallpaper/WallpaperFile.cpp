#include "wallpaper/WallpaperFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <unistd.h>

#include "app/CSettingsStore.h"
#include "image/PLBmpEncoder.h"
#include "image/PLTextException.h"
#include "util/Folders.h"

namespace wallpaper {

namespace {

constexpr const char* kSuffix = ".m_bmp";

// Removes the temporary file unless it was renamed.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string path) : m_path(std::move(path)) {}
    ~TemporaryFile()
    {
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& path() const { return m_path; }
    void Release() { m_path.clear(); }

private:
    std::string m_path;
};

}

std::string WallpaperFile::PathOf(int number)
{
    std::string path = util::GetWindowsFolder() + "/" + app::CSettingsStore::GetProfileName();
    if (number == 2)
        path += "-2";
    return path + kSuffix;
}

std::string WallpaperFile::NextPath(const std::string& current, bool alternate)
{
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
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    std::string pattern = path + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        throw PLTextException(PL_ERR_OPEN_FAILED, "Creating a file in " + folder.string() + " failed: "
                                                      + std::strerror(errno));
    ::close(fd);
    TemporaryFile temporary(pattern);
    PLBmpEncoder().EncodeToFile(temporary.path(), bmp);
    if (std::rename(temporary.path().c_str(), path.c_str()) != 0)
        throw PLTextException(PL_ERR_OPEN_FAILED, "Replacing " + path + " failed: " + std::strerror(errno));
    temporary.Release();
}

}
