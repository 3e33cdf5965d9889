#pragma once

#include "wallpaper/IWallpaperProgress.h"

namespace wallpaper {

// Reports nothing and runs the work on the calling thread: the command-line tool.
class CSilentProgress final : public IWallpaperProgress {
public:
    void SetText(const std::string&) override {}
    void SetPos(int) override {}
    void Run(const std::function<void()>& work) override { work(); }
};

}
