/*
 * Holds an exclusive flock on a per-folder lock file for as long as the object lives.
 */
#include "database/CFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace database {

std::string CFolderLock::LockFilePath(const std::string& folder, Kind kind)
{
    return folder + (kind == Kind::Catalogue ? "/.zandoro-catalogue.lock" : "/.zandoro-update.lock");
}

CFolderLock::CFolderLock(const std::string& folder, Kind kind, Wait wait)
{
    const std::string path = LockFilePath(folder, kind);
    // O_NOFOLLOW refuses a symbolic link at the lock's place; O_CLOEXEC keeps started programs
    // from inheriting the descriptor, which would keep the lock after this object closes it.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return;
    const int operation = LOCK_EX | (wait == Wait::TryOnce ? LOCK_NB : 0);
    int result;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // errno is read before close, which may change it.
        m_takenElsewhere = errno == EWOULDBLOCK;
        ::close(fd);
        return;
    }
    m_fd = fd;
}

CFolderLock::~CFolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing the only descriptor of the open file releases the lock
}

}
