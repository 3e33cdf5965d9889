#pragma once

#include <functional>

namespace platform {

// Runs `work` on a thread of its own and returns when it is done, while the
// calling window thread goes on with its timers, queued calls and painting (a
// nested event loop; user input waits until afterwards, so no input handler runs
// inside the caller). Without an application object, or off the application's
// thread, `work` simply runs here. `work` must not throw and must not touch
// windows. When the application is asked to end meanwhile, the loop ends too and
// the call still waits for `work`: the request stays with the application's own loop.
void RunOnWorkerThread(const std::function<void()>& work);

}
