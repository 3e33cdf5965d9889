#pragma once

#include <string>

namespace database {

// An advisory lock (flock) on a lock file in the image folder. Every process and
// thread that works on the same folder takes the same lock, so
//   - Catalogue: one load-change-save of the catalogue, or one stray clean-up, at a
//     time: a picture update's add never meets a reload that prunes, saves or
//     deletes files at the same moment;
//   - Update: one picture update per folder; a second one finds it taken and skips.
// Locks are per open lock file, so two holders in one process exclude each other
// as two processes do. The lock goes with the object, or with the process.
class CFolderLock {
public:
    enum class Kind {
        Catalogue,
        Update,
    };
    enum class Wait {
        Block,   // wait until the lock is free
        TryOnce, // take it only when it is free now
    };

    // Takes the lock of `kind` for the image folder `folder`. Check IsHeld(): a
    // folder where no lock file can be made (read-only, gone) gives no lock.
    CFolderLock(const std::string& folder, Kind kind, Wait wait);
    ~CFolderLock();
    CFolderLock(const CFolderLock&) = delete;
    CFolderLock& operator=(const CFolderLock&) = delete;

    bool IsHeld() const { return m_fd >= 0; }
    // True when TryOnce found the lock held by someone else (and not, say, a
    // folder where no lock file can be made).
    bool IsTakenElsewhere() const { return m_takenElsewhere; }
    // The lock file of `kind` in `folder`: ".zandoro-catalogue.lock" or
    // ".zandoro-update.lock". A leading dot and no ".jpg": never taken for a picture.
    static std::string LockFilePath(const std::string& folder, Kind kind);

private:
    int m_fd = -1;
    bool m_takenElsewhere = false;
};

}
