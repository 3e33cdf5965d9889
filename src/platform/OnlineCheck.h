#pragma once

namespace platform {

// Whether the saver may go on line now. Yes unless bCheckNoConnectionIfOffline
// is set; then the system's network information is asked: on a metered
// connection (the dial-up line of old) only when the network is reachable; on any
// other connection, or where no backend reports metering, yes. Window thread.
bool OnlineCheckAllows();

}
