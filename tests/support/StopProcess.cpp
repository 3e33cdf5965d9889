/*
 * Ends a QProcess that is still running: terminate, wait kGenerousMs, then kill and wait again.
 */
#include "support/StopProcess.h"

#include <QProcess>

#include "support/Waiting.h"

namespace testsupport {

void StopProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (process.waitForFinished(kGenerousMs))
        return;
    process.kill();
    process.waitForFinished(kGenerousMs);
}

}
