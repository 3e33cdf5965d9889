#pragma once

#include <functional>

namespace saver {

// Turns SIGTERM, SIGINT and SIGHUP into a call on the window thread, so a host that stops
// the saver ends it like any other close request: the picture index is stored and
// the catalogue pruned instead of the process dying mid-way.
class CTerminationSignals {
public:
    // Installs the signal handlers (once per process) and makes `onSignal` the
    // function called, on the thread that runs the QCoreApplication's event loop,
    // for each signal that arrives. A later call replaces the function; an empty
    // function restores the default action (ending the process) for all three.
    // Needs a QCoreApplication. False when the handlers could not be installed.
    static bool Install(std::function<void()> onSignal);
};

}
