#pragma once

#include <functional>
#include <string>

namespace wallpaper {

// Where the wallpaper helper reports its steps, and how it waits for its work: the
// progress popup of the program, or nothing at all for the command-line tool.
class IWallpaperProgress {
public:
    virtual ~IWallpaperProgress() = default;

    // The status line (ISO-8859-1).
    virtual void SetText(const std::string& text) = 0;
    // The bar's position, 0 to 100.
    virtual void SetPos(int pos) = 0;
    // Runs `work` to its end. A window keeps painting meanwhile, so `work` may run on
    // another thread: it must not throw and must not touch windows.
    virtual void Run(const std::function<void()>& work) = 0;
};

}
