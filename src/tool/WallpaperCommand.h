#pragma once

#include <string>
#include <vector>

// wallpaper FILE [--style center|tile|stretch]
//   Installs FILE as the desktop's wallpaper through the saver's wallpaper helper
//   (its settings: profile "zandoro-saver"), without a popup; --style sets the
//   desktop's style with it, otherwise the desktop keeps its style. Prints the
//   name of the desktop backend it used and exits 0; on failure prints one line
//   on standard error and exits 2.
int RunWallpaper(const std::vector<std::string>& args);
