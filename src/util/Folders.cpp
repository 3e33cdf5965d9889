/*
 * Path helpers: the running program's file, XDG data and cache folders, case-insensitive wildcard
 * matching, existence checks that allow a wildcard in the last path part, and splitting a path at
 * its last slash. HOME and the XDG variables are read on each call, so a changed environment shows
 * on the next call.
 */
#include "util/Folders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace util {

namespace {

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    return home ? home : "";
}

// An XDG base folder: the variable when it holds an absolute path, else the
// fallback below the home folder.
std::string XdgFolder(const char* variable, const char* belowHome)
{
    const char* value = std::getenv(variable);
    // A relative value is ignored: XDG_DATA_HOME="data" falls back to HOME plus "/.local/share".
    if (value && value[0] == '/')
        return value;
    std::string home = HomeFolder();
    // Without HOME no folder is returned at all, rather than a path below the root.
    if (home.empty())
        return "";
    return home + belowHome;
}

std::string WithoutTrailingSlash(std::string path)
{
    // A lone "/" is kept.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool HasWildcard(const std::string& text)
{
    return text.find_first_of("*?") != std::string::npos;
}

}

std::string GetModuleFilePath()
{
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return "";
    return std::string(buffer, static_cast<std::size_t>(length));
}

std::string GetLongModuleFilePath()
{
    std::string path = GetModuleFilePath();
    char* resolved = realpath(path.c_str(), nullptr);
    // When resolving fails the unresolved path is returned, which may itself be "".
    if (!resolved)
        return path;
    std::string result(resolved);
    std::free(resolved);
    return result;
}

std::string GetWindowsFolder()
{
    return GetAppDataFolder();
}

std::string GetTempFolder()
{
    std::string folder = WithoutTrailingSlash(XdgFolder("XDG_CACHE_HOME", "/.cache"));
    // The trailing slash lets callers append a file name; no folder stays "".
    return folder.empty() ? "" : folder + "/";
}

std::string GetAppDataFolder()
{
    return WithoutTrailingSlash(XdgFolder("XDG_DATA_HOME", "/.local/share"));
}

bool WildcardMatch(const std::string& pattern, const std::string& name)
{
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starP = std::string::npos;
    std::size_t starN = 0;
    auto same = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    while (n < name.size()) {
        // '?' takes any one character; other characters compare after tolower.
        if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && same(pattern[p], name[n])))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // Remembers the star and where the name stood, first letting the star match nothing.
            starP = p++;
            starN = n;
        } else if (starP != std::string::npos) {
            // Backtracks: the last star takes one more character. "*.JPG" against "x.jpg" fails at
            // 'x', so the star takes 'x' and the rest matches.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest of the name.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool PathIsTaken(const std::string& path)
{
    struct stat info {};
    // Any stat failure other than a missing path, such as EACCES, counts as taken.
    return stat(path.c_str(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

bool IsRegularFile(const std::string& path)
{
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FileExists(const std::string& path)
{
    if (path.empty())
        return false;
    struct stat info;
    // Without a wildcard a plain stat decides.
    if (!HasWildcard(path))
        return stat(path.c_str(), &info) == 0;

    const std::string::size_type slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : path.substr(0, slash);
    const std::string pattern = slash == std::string::npos ? path : path.substr(slash + 1);
    // Wildcards work only in the last part; one in the folder part gives false.
    if (HasWildcard(folder))
        return false;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return false;
    bool found = false;
    while (const dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (WildcardMatch(pattern, name)) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

std::string FolderOfPath(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    // "photo.jpg" gives ".", "/x" gives "/", "a/b/c" gives "a/b".
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string FileNameOfPath(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    // A path ending in a slash gives "".
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}
