// zandoro-tool: the command-line companion of the screen saver for scripts,
// benchmarks and support. Needs no display.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tool/CatalogueCommands.h"
#include "tool/ImageCommands.h"
#include "tool/UpdateCommand.h"
#include "tool/WallpaperCommand.h"

namespace {

using Run = int (*)(const std::vector<std::string>& args);

// One line per command: its name and the function that runs it with the
// arguments after the name.
struct Command {
    const char* name;
    Run run;
};

const Command kCommands[] = {
    {"decode", RunDecode},
    {"resize", RunResize},
    {"crop", RunCrop},
    {"fit", RunFit},
    {"catalogue", RunCatalogue},
    {"update", RunUpdate},
    {"wallpaper", RunWallpaper},
};

int Usage()
{
    std::string names;
    for (const Command& command : kCommands)
        names += std::string(names.empty() ? "" : "|") + command.name;
    std::fprintf(stderr, "usage: zandoro-tool %s ARGUMENTS...\n", names.c_str());
    return 2;
}

}

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    for (const Command& command : kCommands) {
        if (std::strcmp(argv[1], command.name) == 0)
            return command.run(std::vector<std::string>(argv + 2, argv + argc));
    }
    return Usage();
}
