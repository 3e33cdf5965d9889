#pragma once

#include <string>

#include <sys/types.h>

namespace idle {

// The one-watcher-per-user rule: the running watcher holds a write lock (fcntl)
// on its pid file in $XDG_RUNTIME_DIR (the cache folder where that is not set) and
// keeps its process id in it. The lock, not the file's text, says who runs: it
// goes with the process, so a stale file never names a live stranger, and the
// kernel tells any other process the holder's id.
class CWatcherLock {
public:
    CWatcherLock() = default;
    ~CWatcherLock();
    CWatcherLock(const CWatcherLock&) = delete;
    CWatcherLock& operator=(const CWatcherLock&) = delete;

    // Takes the lock and writes this process's id. False when another watcher
    // holds it or the file cannot be made; `error` says which.
    bool Acquire(std::string& error);

    // The process id of the watcher that holds the lock now; 0 when none runs.
    static pid_t RunningWatcher();
    static std::string PidFilePath();

private:
    int m_fd = -1;
};

}
