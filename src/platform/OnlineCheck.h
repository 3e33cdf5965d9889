#pragma once

#include <string>

namespace platform {

// Whether the saver may go on line now. Yes unless bCheckNoConnectionIfOffline
// is set; then NetworkManager on the system bus decides (NetworkAllowsGoingOnline).
// Window thread; blocks for at most about a second when the bus does not answer.
bool OnlineCheckAllows();

// What NetworkManager on the bus at `busAddress` (empty: the system bus) says: no
// when the network is down or only local (asleep, disconnected, connecting, local
// or site connectivity, no connectivity at all) or when the connection is metered,
// for certain or by NetworkManager's guess. Metered is what a dial-up line was: the
// user pays for what goes over it. Yes when NetworkManager cannot tell, and when
// there is no bus or no NetworkManager on it: a machine without it is not kept
// off line.
bool NetworkAllowsGoingOnline(const std::string& busAddress = {});

}
