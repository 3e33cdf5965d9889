#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Starts `program` with `arguments` as a process of its own that outlives this
// one; nothing waits for it. True when the program was started; false when it is
// missing, not executable or could not be run.
bool StartDetachedProcess(const QString& program, const QStringList& arguments);

}
