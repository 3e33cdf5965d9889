#pragma once

#include <string>

namespace platform {

// What applying the "start after inactivity" choice came to. The caller words
// the message; every outcome but Applied leaves the choice stored as it was.
enum class IdleWatcherOutcome {
    Applied,
    WatcherNotFound,    // no zandoro-idle beside this program or on PATH
    EntryNotWritten,    // the autostart folder or entry cannot be written or removed
    WatcherNotStarted,  // the entry is written, but the watcher did not start
};

// Applies the settings page's check box. Ticked: writes the XDG autostart entry
// for zandoro-idle ($XDG_CONFIG_HOME/autostart/zandoro-idle.desktop) and starts
// the watcher now, detached, unless one runs already. Unticked: removes the entry
// and ends the running watcher (SIGTERM to the process that holds the watcher's
// pid-file lock), waiting briefly until it is gone so that ticking again at once
// starts a fresh one. A watcher started by systemd is ended alike; systemd does
// not restart it after a clean end.
IdleWatcherOutcome ApplyIdleWatcherAutostart(bool startWhenIdle);

// The user's autostart entry of the watcher.
std::string IdleWatcherAutostartPath();
// zandoro-idle beside the running program first, then on PATH; empty when neither.
std::string FindIdleWatcherProgram();

}
