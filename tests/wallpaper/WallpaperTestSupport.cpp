/*
 * Builds and checks picture files for the wallpaper tests and stands in for the desktop and the
 * message box. MakePattern fills a 32-bit bitmap so each pixel's bytes follow from its position,
 * WritePatternBmp saves it, and Decode with PixelAt read files back for comparison. FakeBackend
 * answers from its own fields, fails every call while reachable is false, and logs each caller's
 * thread under a mutex. MessageRecorder registers itself as the application's services for as long
 * as it exists.
 */
#include "WallpaperTestSupport.h"

#include "app/AppContext.h"
#include "image/PLAnyPicDecoder.h"
#include "image/PLBmpEncoder.h"
#include "image/PLTextException.h"

namespace testsupport {

void MakePattern(PLAnyBmp& bmp, int width, int height)
{
    bmp.Create(width, height, 32, false, false);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bmp.GetRows()[y];
        for (int x = 0; x < width; ++x) {
            row[x * 4] = static_cast<uint8_t>(x);
            row[x * 4 + 1] = static_cast<uint8_t>(y);
            // Pixel (300, 600) gets blue 44, green 88 and red 1 + 16·2 = 33; the fourth byte of
            // each pixel is left unset.
            row[x * 4 + 2] = static_cast<uint8_t>(x / 256 + 16 * (y / 256));
        }
    }
}

void WritePatternBmp(const std::string& path, int width, int height)
{
    PLAnyBmp bmp;
    MakePattern(bmp, width, height);
    PLBmpEncoder().EncodeToFile(path, bmp);
}

bool Decode(const std::string& path, PLAnyBmp& bmp)
{
    try {
        // Only PLTextException becomes false; any other exception reaches the caller.
        PLAnyPicDecoder().DecodeFromFile(path, bmp, 32);
        return true;
    } catch (const PLTextException&) {
        return false;
    }
}

uint32_t PixelAt(const PLBmp& bmp, int x, int y)
{
    const uint8_t* p = bmp.GetRows()[y] + x * 4;
    // Bytes 2, 1 and 0 become red, green and blue, assuming four bytes per pixel as Decode and
    // MakePattern produce.
    return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

void FakeBackend::Called()
{
    // The lock lets Callers copy the list while other threads append to it.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_callers.push_back(std::this_thread::get_id());
}

std::vector<std::thread::id> FakeBackend::Callers()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_callers;
}

bool FakeBackend::ReadStyle(platform::WallpaperStyle& value, std::string& error)
{
    Called();
    // An unreachable desktop fails before any field changes and leaves a non-empty error.
    if (!reachable) {
        error = "Fake wallpaper: unreachable";
        return false;
    }
    value = style;
    return true;
}

bool FakeBackend::WriteStyle(platform::WallpaperStyle value, std::string& error)
{
    Called();
    if (!reachable) {
        error = "Fake wallpaper: unreachable";
        return false;
    }
    style = value;
    return true;
}

bool FakeBackend::Install(const std::string& path, platform::WallpaperStyle value, std::string& error)
{
    Called();
    if (!reachable) {
        error = "Fake wallpaper: unreachable";
        return false;
    }
    installs.push_back({path, value});
    current = path;
    style = value;
    return true;
}

MessageRecorder::MessageRecorder()
{
    app::AppContext::SetServices(this);
}

MessageRecorder::~MessageRecorder()
{
    // Sets the services to nullptr rather than restoring any earlier ones.
    app::AppContext::SetServices(nullptr);
}

void MessageRecorder::ShowMessage(const std::string& text, app::MessageIcon icon)
{
    messages.push_back(text);
    icons.push_back(icon);
}

}
