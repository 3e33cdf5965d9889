/*
 * Keeps one table of zandoro-tool's commands and renders it in two ways. ToolUsage lists every
 * synopsis, and CommandUsage prints one command's synopsis and description. A row added to
 * kCommands shows up in both.
 */
#include "tool/CommandHelp.h"

namespace {

// The name is matched against what follows zandoro-tool. The synopsis begins with that same name,
// and the description may span several lines through embedded line feeds.
struct CommandText {
    const char* name;
    const char* synopsis;
    const char* description;
};

const CommandText kCommands[] = {
    {"decode", "decode IN OUT.bmp [--depth 0|32]",
     "Decodes a JPEG or BMP picture and writes it as BMP, at its own depth (0) or at 32 bits (the default)."},
    {"resize", "resize IN OUT.bmp WIDTH HEIGHT [--filter bilinear|gaussian] [--radius R]",
     "Resizes a picture with the bilinear (default) or the Gaussian filter of radius R (default 1)."},
    {"crop", "crop IN OUT.bmp LEFT TOP RIGHT BOTTOM", "Cuts out a rectangle."},
    {"fit", "fit IN OUT.bmp BOXWIDTH BOXHEIGHT",
     "Shrinks a picture to fit the box, keeping its proportions; never enlarges."},
    {"catalogue", "catalogue list|prune [--folder DIR]",
     "list: prints the catalogue of the image folder, one picture a line (UTC time, size, file, description).\n"
     "prune: applies the database limits of the saver's settings, deleting the pictures that fall out."},
    {"update", "update [--folder DIR]",
     "Runs the picture update now with the saver's settings and prints each status and error line."},
    {"wallpaper", "wallpaper FILE [--style center|tile|stretch]",
     "Makes FILE the desktop's wallpaper through the saver's wallpaper helper and prints the desktop backend used."},
};

}

std::string ToolUsage()
{
    std::string text = "usage: zandoro-tool COMMAND ARGUMENTS...\n"
                       "       zandoro-tool COMMAND --help\n\ncommands:\n";
    // Only the synopses are listed here, indented by two spaces and in table order.
    for (const CommandText& command : kCommands)
        text += std::string("  ") + command.synopsis + "\n";
    text += "\nThe default image folder (DIR) is the saver's. See zandoro-tool(1).\n";
    return text;
}

std::string CommandUsage(const std::string& command)
{
    for (const CommandText& entry : kCommands) {
        // The match is exact and case-sensitive; the first matching row is the one used.
        if (command == entry.name)
            return std::string("usage: zandoro-tool ") + entry.synopsis + "\n" + entry.description + "\n";
    }
    // The empty string lets a caller tell an unknown command apart from a known one.
    return "";
}
