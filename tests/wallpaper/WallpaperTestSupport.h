#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/IAppServices.h"
#include "image/PLAnyBmp.h"
#include "platform/IWallpaperBackend.h"
#include "wallpaper/IWallpaperProgress.h"

namespace testsupport {

// A picture whose every pixel tells where it came from: blue = x mod 256, green =
// y mod 256, red = (x / 256 + 16 · (y / 256)) mod 256.
void MakePattern(PLAnyBmp& bmp, int width, int height);
// MakePattern written as a BMP file.
void WritePatternBmp(const std::string& path, int width, int height);
// Decodes the file at 32 bits; false when it cannot be read.
bool Decode(const std::string& path, PLAnyBmp& bmp);
// The pixel at (x, y) as 0xRRGGBB.
uint32_t PixelAt(const PLBmp& bmp, int x, int y);

// A desktop that keeps its settings in the object and records every install, and
// the thread of every call (a desktop's settings service belongs to the window thread).
class FakeBackend final : public platform::IWallpaperBackend {
public:
    struct Installed {
        std::string path;
        platform::WallpaperStyle style;
    };

    std::string Name() const override { return "Fake"; }
    bool ReadStyle(platform::WallpaperStyle& style, std::string& error) override;
    bool WriteStyle(platform::WallpaperStyle style, std::string& error) override;
    std::string CurrentWallpaper() override
    {
        Called();
        return current;
    }
    bool Install(const std::string& path, platform::WallpaperStyle style, std::string& error) override;
    std::uint32_t DesktopColour() override
    {
        Called();
        return colour;
    }
    bool ReloadsSameFileName() const override { return reloadsSameName; }
    // The threads that called, in order.
    std::vector<std::thread::id> Callers();

    platform::WallpaperStyle style = platform::WallpaperStyle::Center;
    std::string current;
    std::uint32_t colour = 0x204060;
    bool reloadsSameName = true;
    bool reachable = true;
    std::vector<Installed> installs;

private:
    void Called();

    std::mutex m_mutex;
    std::vector<std::thread::id> m_callers;
};

// Records the steps the helper reports and runs its work at once.
class RecordingProgress final : public wallpaper::IWallpaperProgress {
public:
    void SetText(const std::string& text) override { texts.push_back(text); }
    void SetPos(int pos) override { positions.push_back(pos); }
    void Run(const std::function<void()>& work) override { work(); }

    std::vector<std::string> texts;
    std::vector<int> positions;
};

// Records messages instead of showing them, while it exists.
class MessageRecorder final : public app::IAppServices {
public:
    MessageRecorder();
    ~MessageRecorder() override;
    void ShowMessage(const std::string& text, app::MessageIcon icon) override;
    void RequestQuit(int) override {}

    std::vector<std::string> messages;
    std::vector<app::MessageIcon> icons;
};

}
