/*
 * Starts a detached program by handing the call straight to QProcess::startDetached.
 */
#include "platform/StartProcess.h"

#include <QProcess>

namespace platform {

bool StartDetachedProcess(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

}
