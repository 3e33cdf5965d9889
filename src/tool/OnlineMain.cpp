// zandoro-tool-online: the update and wallpaper commands of zandoro-tool, which
// runs this program for them (OnlineProgram.h). Same arguments, same results.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tool/CommandHelp.h"
#include "tool/UpdateCommand.h"
#include "tool/WallpaperCommand.h"

int main(int argc, char** argv)
{
    if (argc >= 2) {
        const std::vector<std::string> args(argv + 2, argv + argc);
        if (std::strcmp(argv[1], "update") == 0)
            return RunUpdate(args);
        if (std::strcmp(argv[1], "wallpaper") == 0)
            return RunWallpaper(args);
    }
    std::fprintf(stderr, "zandoro-tool-online runs the update and wallpaper commands of zandoro-tool:\n%s%s",
                 CommandUsage("update").c_str(), CommandUsage("wallpaper").c_str());
    return 2;
}
