#pragma once

#include <string>
#include <vector>

// update [--folder DIR]
//   Runs the picture update now with the saver's settings (profile
//   "zandoro-saver": content server, accounts, limits, language) on the image
//   folder DIR (default: the saver's DatabaseFolderPath). Prints each status line
//   on standard output and each error line on standard error. Exit code 0 when the
//   update finished, 1 when it ended with an error or found another update of the
//   folder running, 2 on wrong arguments.
int RunUpdate(const std::vector<std::string>& args);
