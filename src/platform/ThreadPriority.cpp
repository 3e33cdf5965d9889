#include "platform/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

void LowerCurrentThreadPriority()
{
    // On Linux the nice value belongs to the thread: PRIO_PROCESS with a thread id
    // changes that thread only.
    constexpr int kLowestPriority = 19;
    const auto thread = static_cast<id_t>(syscall(SYS_gettid));
    setpriority(PRIO_PROCESS, thread, kLowestPriority);
}

}
