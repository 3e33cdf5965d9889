#pragma once

namespace platform {

// Gives the calling thread the lowest scheduling priority the system grants
// without privileges (the highest nice value), so that background work such as
// decoding thumbnails yields to the window thread. Only the calling thread
// changes; a refusal leaves it as it was. Any thread.
void LowerCurrentThreadPriority();

}
