#pragma once

#include <string>
#include <vector>

// The catalogue commands of zandoro-tool, on the image folder DIR (default: the
// saver's DatabaseFolderPath setting of profile "zandoro-saver"). Exit code 0 on
// success; 2 with a one-line message on standard error on failure.
//
// catalogue list [--folder DIR]
//   One line per entry, in file order, fields separated by tabs: ft as a UTC date
//   and time (YYYY-MM-DD HH:MM:SS), f, n, d. Reads only; changes nothing.
// catalogue prune [--folder DIR]
//   LoadAndPrune with the saver's settings: drops entries whose picture is gone,
//   applies the chosen limit (deleting the pictures that fall out) and saves.
int RunCatalogue(const std::vector<std::string>& args);
