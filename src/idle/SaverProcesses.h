#pragma once

#include <string>

namespace idle {

// The saver program: "zandoro-saver" beside `watcherPath` first, then on PATH.
// Empty when neither holds an executable file.
std::string FindSaverProgram(const std::string& watcherPath);

// True when a process of this user runs `saverPath` as a saver on this display
// (any mode but the settings dialog and a preview), whoever started it.
bool SaverRunning(const std::string& saverPath);

// True when an xscreensaver daemon of this user runs on this display.
bool XScreenSaverRunning();

}
