/*
 * Implements the single-watcher lock on a pid file. PidFilePath uses $XDG_RUNTIME_DIR when it is
 * an absolute path, else the temp folder. Acquire creates or opens the file, takes a non-blocking
 * write lock over all of it, writes the pid, and keeps the descriptor in m_fd for the object's
 * lifetime. RunningWatcher asks the kernel through F_GETLK which process holds that lock.
 */
#include "idle/CWatcherLock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "util/Folders.h"

namespace idle {

namespace {

constexpr const char* kPidFileName = "zandoro-idle.pid";

struct flock WholeFile(short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    // A length of 0 covers to the end of the file however far it grows.
    lock.l_len = 0;
    return lock;
}

}

CWatcherLock::~CWatcherLock()
{
    if (m_fd >= 0)
        close(m_fd);
}

std::string CWatcherLock::PidFilePath()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative or empty value is ignored.
    if (runtime && runtime[0] == '/')
        return std::string(runtime) + "/" + kPidFileName;
    return util::GetTempFolder() + kPidFileName;
}

bool CWatcherLock::Acquire(std::string& error)
{
    const std::string path = PidFilePath();
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot open the pid file " + path + ": " + std::strerror(errno);
        return false;
    }
    struct flock lock = WholeFile(F_WRLCK);
    // F_SETLK fails at once instead of waiting. holder may be 0 if the other watcher ended in
    // between.
    if (fcntl(fd, F_SETLK, &lock) != 0) {
        close(fd);
        const pid_t holder = RunningWatcher();
        error = "another zandoro-idle runs already (process " + std::to_string(holder) + ")";
        return false;
    }
    const std::string text = std::to_string(getpid()) + "\n";
    // Truncating first keeps a longer old pid from leaving digits behind, as writing "987\n" over
    // "12345\n" would.
    if (ftruncate(fd, 0) != 0 || pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
        error = "cannot write the pid file " + path + ": " + std::strerror(errno);
        close(fd);
        return false;
    }
    // The lock lasts as long as this descriptor; the destructor's close releases it.
    m_fd = fd;
    return true;
}

pid_t CWatcherLock::RunningWatcher()
{
    const int fd = open(PidFilePath().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    // F_GETLK asks for a write lock's conflicts; a read-only descriptor may ask.
    struct flock lock = WholeFile(F_WRLCK);
    const int result = fcntl(fd, F_GETLK, &lock);
    close(fd);
    // F_UNLCK means nobody holds a conflicting lock.
    if (result != 0 || lock.l_type == F_UNLCK)
        return 0;
    return lock.l_pid;
}

}
