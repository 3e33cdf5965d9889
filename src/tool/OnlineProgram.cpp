/*
 * Finds the online program and replaces this process by it, passing the caller's arguments with
 * argv[0] changed to the program found.
 */
#include "tool/OnlineProgram.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kProgramName = "zandoro-tool-online";

// The folder of the running program file, symbolic links resolved; "" when the
// system does not tell.
std::string OwnFolder()
{
    char path[PATH_MAX];
    // One byte stays spare and readlink writes no terminator, so the returned length builds the
    // string; cutting at the last slash turns a path like "/a/bin/tool" into "/a/bin".
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return "";
    const std::string file(path, static_cast<std::size_t>(length));
    return file.substr(0, file.rfind('/'));
}

std::string FindOnlineProgram()
{
    const std::string folder = OwnFolder();
    const std::string beside = folder + "/" + kProgramName;
    // An executable file beside this program wins; the installed path is taken unchecked, and
    // execv's error reports it when absent.
    if (access(beside.c_str(), X_OK) == 0)
        return beside;
    return folder + "/" + ZANDORO_TOOL_ONLINE_FROM_BINDIR;
}

}

int ExecOnlineProgram(char** argv)
{
    const std::string program = FindOnlineProgram();
    // argv[1] is left as it was, so the error line below still names the command.
    argv[0] = const_cast<char*>(program.c_str());
    execv(program.c_str(), argv);
    std::fprintf(stderr, "zandoro-tool %s: cannot start %s: %s\n", argv[1], program.c_str(), std::strerror(errno));
    return 2;
}
