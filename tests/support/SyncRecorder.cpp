/*
 * Replaces the program's fsync symbol. Each call looks up the next fsync in link order once,
 * records the path its descriptor resolves to under a shared mutex, and then passes the call on.
 * SyncRecorder's constructor clears that shared list and Paths copies it, so a test makes the
 * recorder right before the calls it wants to observe.
 */
#include "support/SyncRecorder.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <mutex>
#include <string>

namespace {

std::mutex g_mutex;
std::vector<std::string> g_paths;

std::string PathOf(int fd)
{
    char target[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t size = ::readlink(link.c_str(), target, sizeof target);
    // A link that can't be read, such as one for a closed descriptor, is recorded as an empty
    // string rather than skipped, so the number of entries still matches the number of calls.
    return size > 0 ? std::string(target, static_cast<std::size_t>(size)) : std::string();
}

}

extern "C" int fsync(int fd)
{
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    {
        const std::lock_guard lock(g_mutex);
        g_paths.push_back(PathOf(fd));
    }
    return real(fd);
}

namespace testsupport {

SyncRecorder::SyncRecorder()
{
    const std::lock_guard lock(g_mutex);
    g_paths.clear();
}

std::vector<std::string> SyncRecorder::Paths() const
{
    const std::lock_guard lock(g_mutex);
    return g_paths;
}

}
