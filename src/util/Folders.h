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

// Three questions about a path, each with its own answer:
//
// True when at least one file system entry (a file or a folder) matches `path`.
// The last component may hold the wildcards '*' and '?', which match without
// regard to ASCII case, as file searches on the original platform did; a path
// without wildcards must match exactly.
bool FileExists(const std::string& path);
// False only when nothing is at `path` for certain (no such entry, or a file
// where a folder of the path should be). Anything else, also an entry that cannot
// be looked at (no permission), counts as taken: a caller that would start afresh
// on a missing file must not start afresh over one it merely cannot read.
bool PathIsTaken(const std::string& path);
// True when `path` leads, through any links, to a regular file: something a
// reader can open without blocking and read to its end.
bool IsRegularFile(const std::string& path);

// The part of `path` before its last "/"; "." when there is none, "/" for a file
// in the root folder.
std::string FolderOfPath(const std::string& path);
// The part of `path` after its last "/" (all of it when there is none).
std::string FileNameOfPath(const std::string& path);

// True when `name` matches `pattern` of '*' and '?' wildcards, ignoring ASCII case.
bool WildcardMatch(const std::string& pattern, const std::string& name);

}
