#pragma once

#include <string>
#include <vector>

namespace testsupport {

// Linked into a test program, this replaces fsync for the whole program: every call
// is passed on to the C library and the path its descriptor named at that moment is
// recorded, so a test can see which files and folders were flushed, and under
// which name (a temporary name shows the flush came before the rename).
class SyncRecorder {
public:
    // Starts a fresh record.
    SyncRecorder();
    // The paths flushed since this recorder was made, in order.
    std::vector<std::string> Paths() const;
};

}
