#include "idle/WatcherRun.h"

#include <filesystem>
#include <sstream>
#include <vector>

#include <QDeadlineTimer>
#include <QThread>

#include "support/TempDir.h"
#include "support/Waiting.h"

namespace idletest {

WatcherRun::~WatcherRun()
{
    // Nothing to end if the child never started or has already finished.
    if (m_process.state() == QProcess::NotRunning)
        return;
    // On Unix, terminate sends SIGTERM. If the child has not ended within kGenerousMs it is killed
    // instead, so a child that ignores SIGTERM is still ended.
    m_process.terminate();
    if (!m_process.waitForFinished(testsupport::kGenerousMs)) {
        m_process.kill();
        m_process.waitForFinished(testsupport::kGenerousMs);
    }
}

bool WatcherRun::Start(const QProcessEnvironment& env)
{
    // The environment has to be set before start, because QProcess applies it when it launches the
    // child.
    m_process.setProcessEnvironment(env);
    m_process.start(QStringLiteral(ZANDORO_IDLE_PROGRAM), {});
    return m_process.waitForStarted(testsupport::kGenerousMs);
}

QString WatcherRun::Log()
{
    // readAllStandardError returns only the bytes not read yet, so appending them is what keeps
    // the whole log in m_log.
    m_log += QString::fromUtf8(m_process.readAllStandardError());
    return m_log;
}

bool WatcherRun::WaitForLog(const QString& text, int count)
{
    const QDeadlineTimer deadline(testsupport::kGenerousMs);
    // The count runs over the whole accumulated log, so matches that arrived before this call
    // count toward `count`.
    while (Log().count(text) < count) {
        // Once the process has ended it can write nothing more, so the loop stops early. This last
        // Log call still picks up any output that arrived before the exit.
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
            return Log().count(text) >= count;
        // The wait is capped at 100 ms, so the deadline and the process state are checked again
        // even when no output arrives.
        m_process.waitForReadyRead(100);
    }
    return true;
}

int WatcherRun::Count(const QString& text)
{
    // A short 50 ms chance for pending output to arrive. The count is returned even if nothing
    // came.
    m_process.waitForReadyRead(50);
    return Log().count(text);
}

int WatcherRun::WaitForExit()
{
    // A timeout or a crash gives -1 instead of an exit code.
    if (!m_process.waitForFinished(testsupport::kGenerousMs) || m_process.exitStatus() != QProcess::NormalExit)
        return -1;
    // Drains the remaining standard error, so Log after the exit holds all the output.
    Log();
    return m_process.exitCode();
}

void WriteStandInSaver(const std::string& folder, const std::string& log)
{
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/zandoro-saver";
    // The script records its own pid ($$) and its arguments, then execs sleep. Because exec
    // replaces the shell, the recorded pid stays the pid of the running process the watcher sees.
    // The log path is written inside single quotes.
    testsupport::WriteFile(path, "#!/bin/sh\necho \"$$ $*\" >> '" + log + "'\nexec sleep 1000\n");
    // owner_all gives the owner read, write and execute; the execute bit is needed for a PATH
    // lookup to run the script.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

std::vector<qint64> StandInStarts(const std::string& log)
{
    std::vector<qint64> pids;
    std::istringstream lines(testsupport::ReadFile(log));
    std::string line;
    while (std::getline(lines, line))
        pids.push_back(std::stoll(line));
    return pids;
}

std::vector<qint64> WaitForStandInStarts(const std::string& log, std::size_t count)
{
    const QDeadlineTimer deadline(testsupport::kGenerousMs);
    // Polls every 20 ms. On timeout it returns whatever starts are recorded, possibly fewer than
    // `count`, so callers must check the size.
    while (StandInStarts(log).size() < count && !deadline.hasExpired())
        QThread::msleep(20);
    return StandInStarts(log);
}

QProcessEnvironment WatcherEnvironment(const QProcessEnvironment& base, const std::string& pathFirst,
                                       int minuteMs)
{
    QProcessEnvironment env = base;
    // Removes the Wayland variables inherited from the test's own environment, so the watcher does
    // not see that session.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_SOCKET"));
    env.insert(QStringLiteral("PATH"),
               QString::fromStdString(pathFirst) + u':' + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("ZANDORO_IDLE_TEST_MINUTE_MS"), QString::number(minuteMs));
    return env;
}

}
