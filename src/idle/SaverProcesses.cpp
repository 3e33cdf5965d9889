#include "idle/SaverProcesses.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/HostArguments.h"

namespace idle {

namespace {

constexpr const char* kSaverName = "zandoro-saver";

bool IsExecutableFile(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && access(path.c_str(), X_OK) == 0;
}

// The start of a small file of /proc (a command line, a process name); what lies
// beyond the cap is never needed to tell a saver from another program.
std::string ReadStart(const std::filesystem::path& path)
{
    constexpr std::size_t kCap = 64 * 1024;
    std::string bytes;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char buffer[4096];
    ssize_t count = 0;
    while (bytes.size() < kCap && (count = read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<std::size_t>(count));
    close(fd);
    return bytes;
}

// The arguments after the program name of /proc/<pid>/cmdline.
std::vector<std::string> ArgumentsOf(const std::filesystem::path& process)
{
    const std::string line = ReadStart(process / "cmdline");
    std::vector<std::string> arguments;
    std::string::size_type start = 0;
    while (start < line.size()) {
        const std::string::size_type end = line.find('\0', start);
        arguments.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    if (!arguments.empty())
        arguments.erase(arguments.begin());
    return arguments;
}

// The value of `name` in a process's environment; empty when it has none.
std::string EnvironmentValue(const std::string& environment, const std::string& name)
{
    const std::string prefix = name + "=";
    std::string::size_type start = 0;
    while (start < environment.size()) {
        std::string::size_type end = environment.find('\0', start);
        if (end == std::string::npos)
            end = environment.size();
        if (environment.compare(start, prefix.size(), prefix) == 0)
            return environment.substr(start + prefix.size(), end - start - prefix.size());
        start = end + 1;
    }
    return {};
}

// True when the process draws on this session's display: the same Wayland
// display or the same X display as this program. A saver on another display (a
// second seat, a nested or virtual server) is not on this screen.
bool OnThisDisplay(const std::filesystem::path& process)
{
    const std::string environment = ReadStart(process / "environ");
    for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY"}) {
        const char* own = std::getenv(name);
        if (own && *own && EnvironmentValue(environment, name) == own)
            return true;
    }
    return false;
}

// Calls `visit` with each process folder of this user in /proc, until it says stop.
template <typename Visit>
bool AnyOwnProcess(Visit visit)
{
    std::error_code error;
    const uid_t me = getuid();
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code statError;
        const auto status = std::filesystem::status(entry.path(), statError);
        if (statError || status.type() != std::filesystem::file_type::directory)
            continue;
        struct stat info {};
        if (stat(entry.path().c_str(), &info) != 0 || info.st_uid != me)
            continue;
        if (visit(entry.path()))
            return true;
    }
    return false;
}

}

std::string FindSaverProgram(const std::string& watcherPath)
{
    const std::string::size_type slash = watcherPath.rfind('/');
    if (slash != std::string::npos) {
        const std::string beside = watcherPath.substr(0, slash + 1) + kSaverName;
        if (IsExecutableFile(beside))
            return beside;
    }
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    std::string::size_type start = 0;
    while (start <= folders.size()) {
        std::string::size_type end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        // An empty entry means the current folder; a resident program should not
        // depend on where it was started, so it is skipped.
        if (!folder.empty() && IsExecutableFile(folder + "/" + kSaverName))
            return folder + "/" + kSaverName;
        start = end + 1;
    }
    return {};
}

bool SaverRunning(const std::string& saverPath)
{
    std::error_code error;
    const std::filesystem::path saver = std::filesystem::canonical(saverPath, error);
    if (error)
        return false;
    return AnyOwnProcess([&](const std::filesystem::path& process) {
        std::error_code linkError;
        const std::filesystem::path program = std::filesystem::read_symlink(process / "exe", linkError);
        if (linkError || program != saver || !OnThisDisplay(process))
            return false;
        const app::StartMode mode = app::ParseStartArguments(ArgumentsOf(process), nullptr).mode;
        return mode != app::StartMode::Configuration && mode != app::StartMode::Preview &&
               mode != app::StartMode::None;
    });
}

bool XScreenSaverRunning()
{
    return AnyOwnProcess([](const std::filesystem::path& process) {
        std::string name = ReadStart(process / "comm");
        while (!name.empty() && name.back() == '\n')
            name.pop_back();
        return name == "xscreensaver" && OnThisDisplay(process);
    });
}

}
