#pragma once

class QProcess;

namespace testsupport {

// Ends a program a test started, by its process id: SIGTERM, and SIGKILL when it
// is not gone within the generous limit; returns once the process is gone.
// Nothing happens when it is not running.
void StopProcess(QProcess& process);

}
