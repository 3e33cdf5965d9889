#pragma once

#include <string>
#include <vector>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include "support/Waiting.h"

// The pieces every whole run of zandoro-idle needs: the watcher as a child
// process whose log the test reads, and a stand-in saver that records each start.
namespace idletest {

// zandoro-idle with the test's environment; ended by SIGTERM when the object goes.
class WatcherRun {
public:
    WatcherRun() = default;
    ~WatcherRun();
    WatcherRun(const WatcherRun&) = delete;
    WatcherRun& operator=(const WatcherRun&) = delete;

    bool Start(const QProcessEnvironment& env);
    // Waits until `text` has appeared `count` times in the log (standard error).
    bool WaitForLog(const QString& text, int count = 1);
    // How often `text` has appeared in the log so far (waits briefly for output).
    int Count(const QString& text);
    // Waits for the end; the exit code, or -1 when it did not end normally.
    int WaitForExit();
    QString Log();
    qint64 Pid() const { return m_process.processId(); }

private:
    QProcess m_process;
    QString m_log;
};

// A stand-in `zandoro-saver` in `folder`: each start appends "<pid> <arguments>"
// to `log` and then waits until ended by a signal. Returns the folder for PATH.
void WriteStandInSaver(const std::string& folder, const std::string& log);
// The process ids the stand-in's log holds, oldest first.
std::vector<qint64> StandInStarts(const std::string& log);
// Waits until the stand-in's log holds `count` starts: the watcher reports a start
// once the process runs, the stand-in writes its record a moment later. The
// process ids then, oldest first.
std::vector<qint64> WaitForStandInStarts(const std::string& log, std::size_t count);

// The test environment for a watcher: no Wayland, the given PATH folder first,
// one settings minute `minuteMs` long.
QProcessEnvironment WatcherEnvironment(const QProcessEnvironment& base, const std::string& pathFirst,
                                       int minuteMs);

}
