#pragma once

#include <string>

class PLBmp;

namespace wallpaper {

// The wallpaper bitmap file: the program's name with the suffix ".m_bmp" in the
// per-user data folder, an ordinary BMP whatever its suffix says (the desktops
// recognise pictures by their contents). For desktops that reload only when the
// setting changes there is a second name, "<name>-2.m_bmp", and the two alternate.
class WallpaperFile {
public:
    // The file the next wallpaper goes to. With `alternate`, the one of the two
    // names that `current` (the desktop's wallpaper now) is not.
    static std::string NextPath(const std::string& current, bool alternate);
    // The other name of the pair, for removing the older file after a change.
    static std::string OtherPath(const std::string& path);

    // Writes `bmp` with PLBmpEncoder to a temporary name beside `path` and renames it
    // to `path`, so a reader never sees half a file; the folder is created when it is
    // missing. Throws PLTextException (the encoder's, or a failed rename); `path` is
    // then left as it was and no temporary file remains.
    static void Write(const std::string& path, const PLBmp& bmp);

private:
    static std::string PathOf(int number);
};

}
