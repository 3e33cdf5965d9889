/*
 * Picks the image folder for a command: the saved folder setting, replaced by each "--folder DIR"
 * pair in turn, then checked with stat to be a directory.
 */
#include "tool/ImageFolderOption.h"

#include <sys/stat.h>

#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"

ImageFolderChoice ChooseImageFolder(const std::vector<std::string>& args, std::size_t first)
{
    app::CSettingsStore::SetProfileName("zandoro-saver");
    ImageFolderChoice choice;
    choice.folder = app::CSettingsStore::ReadString(app::Settings::DatabaseFolderPath);
    for (std::size_t i = first; i < args.size(); ++i) {
        // A final "--folder" with nothing after it counts as an unknown argument.
        if (args[i] == "--folder" && i + 1 < args.size()) {
            choice.folder = args[++i];
            continue;
        }
        choice.problem = "unknown argument: " + args[i];
        choice.usageProblem = true;
        return choice;
    }
    struct stat info {};
    if (stat(choice.folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        choice.problem = "image folder not found: " + choice.folder;
    return choice;
}
