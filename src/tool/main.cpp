// zandoro-tool: the command-line companion of the screen saver for scripts,
// benchmarks and support. Needs no display.
//
// This program links only the image, database and util code, so the image and
// catalogue commands start about as fast as a plain C program; the update and
// wallpaper commands run in the online program (OnlineProgram.h).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tool/CatalogueCommands.h"
#include "tool/CommandHelp.h"
#include "tool/ImageCommands.h"
#include "tool/OnlineProgram.h"

namespace {

using Run = int (*)(const std::vector<std::string>& args);

// One line per command: its name and the function that runs it with the
// arguments after the name; none for the commands of the online program.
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
    {"update", nullptr},
    {"wallpaper", nullptr},
};

bool IsHelp(const char* argument)
{
    return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0;
}

// One line, as every failure of the tool.
int WrongCall(const std::string& problem)
{
    std::fprintf(stderr, "zandoro-tool: %s (zandoro-tool --help lists the commands)\n", problem.c_str());
    return 2;
}

}

int main(int argc, char** argv)
{
    if (argc < 2)
        return WrongCall("no command given");
    if (IsHelp(argv[1])) {
        std::fputs(ToolUsage().c_str(), stdout);
        return 0;
    }
    for (const Command& command : kCommands) {
        if (std::strcmp(argv[1], command.name) != 0)
            continue;
        if (argc == 3 && IsHelp(argv[2])) {
            std::fputs(CommandUsage(command.name).c_str(), stdout);
            return 0;
        }
        if (command.run == nullptr)
            return ExecOnlineProgram(argv);
        return command.run(std::vector<std::string>(argv + 2, argv + argc));
    }
    return WrongCall(std::string("unknown command \"") + argv[1] + "\"");
}
