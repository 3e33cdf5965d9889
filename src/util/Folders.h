#pragma once

#include <string>

namespace util {

// Well-known folders and files of this user and program. None of them reports an
// error: a folder that cannot be found gives an empty text or the named fallback.

// Full path of the running program file.
std::string GetModuleFilePath();
// The program file's path with every link resolved; GetModuleFilePath() when
// that fails.
std::string GetLongModuleFilePath();
// Where the desktop wallpaper file goes: the per-user data folder.
std::string GetWindowsFolder();
// The per-user cache folder ($XDG_CACHE_HOME or ~/.cache), with a trailing slash.
// Never a shared /tmp path: files there are private to the user.
std::string GetTempFolder();
// The per-user data folder ($XDG_DATA_HOME or ~/.local/share), without a trailing
// slash; not created when missing.
std::string GetAppDataFolder();

// True when at least one file system entry (a file or a folder) matches `path`.
// The last component may hold the wildcards '*' and '?', which match without
// regard to ASCII case, as file searches on the original platform did; a path
// without wildcards must match exactly.
bool FileExists(const std::string& path);

// True when `name` matches `pattern` of '*' and '?' wildcards, ignoring ASCII case.
bool WildcardMatch(const std::string& pattern, const std::string& name);

}
