#pragma once

#include <string>
#include <vector>

// The image folder a command works on, with the saver's settings: selects the
// saver's profile ("zandoro-saver"), takes "--folder DIR" from `args` from index
// `first` on, else the saver's DatabaseFolderPath.
struct ImageFolderChoice {
    std::string folder;
    // "" when the folder is an existing folder; else "unknown argument: ..."
    // (a usage problem) or "image folder not found: ...".
    std::string problem;
    bool usageProblem = false;
};
ImageFolderChoice ChooseImageFolder(const std::vector<std::string>& args, std::size_t first);
