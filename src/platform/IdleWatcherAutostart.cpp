/*
 * Applies the start-when-idle choice through an XDG autostart entry and through the running
 * watcher process. When the box is ticked, the watcher program is looked up, the entry is written
 * with an Exec line naming it, and the watcher is started only when CWatcherLock reports none
 * running. When it is unticked, the entry is removed and the watcher that holds the lock gets
 * SIGTERM, with a bounded wait until the lock holder changes.
 */
#include "platform/IdleWatcherAutostart.h"

#include <chrono>
#include <csignal>
#include <thread>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QString>

#include "idle/CWatcherLock.h"
#include "platform/StartProcess.h"
#include "util/Folders.h"

namespace platform {

namespace {

constexpr const char* kWatcherName = "zandoro-idle";
// A watcher ends within milliseconds of SIGTERM; this only bounds a stuck one.
constexpr auto kEndWait = std::chrono::seconds(3);
constexpr auto kEndPoll = std::chrono::milliseconds(20);

// decodeName and encodeName convert between the local 8-bit file-name encoding and QString, so
// paths go both ways unchanged.
QString ToQString(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// One argument of an Exec line, quoted by the desktop entry rules: inside double
// quotes, `"`, `` ` ``, `$` and `\` take a backslash; the string value then doubles
// every backslash once more, and a literal `%` is written `%%`.
QString ExecArgument(const QString& argument)
{
    QString quoted;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    // Escaping comes before doubling so that both layers apply. For example, a"b becomes a\"b,
    // then a\\"b, and is written as "a\\"b". % is handled last because the earlier steps do not
    // touch it.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'%', QStringLiteral("%%"));
    return u'"' + quoted + u'"';
}

QByteArray EntryText(const QString& watcher)
{
    const QString text = QStringLiteral(
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Zandoro idle watcher\n"
        "Name[de]=Zandoro-Leerlaufwächter\n"
        "Comment=Starts the Zandoro screen saver after inactivity\n"
        "Comment[de]=Startet den Zandoro-Bildschirmschoner nach Inaktivität\n"
        "Exec=%1\n"
        "Icon=zandoro-saver\n"
        "Terminal=false\n"
        "NoDisplay=true\n"
        "X-GNOME-Autostart-enabled=true\n").arg(ExecArgument(watcher));
    // Desktop entries are UTF-8, which the translated names need.
    return text.toUtf8();
}

bool WriteEntry(const QString& watcher)
{
    const QString path = ToQString(IdleWatcherAutostartPath());
    // The autostart folder may not exist yet, so it is created first.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // QSaveFile writes to a temporary file, and commit replaces the entry only when all of it was
    // written; a failed write leaves the old entry in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(EntryText(watcher));
    return file.commit();
}

bool RemoveEntry()
{
    QFile file(ToQString(IdleWatcherAutostartPath()));
    // A missing entry counts as removed.
    return !file.exists() || file.remove();
}

void EndRunningWatcher()
{
    const pid_t watcher = idle::CWatcherLock::RunningWatcher();
    // A pid of 0 or less means no watcher runs. When kill fails, there is nothing to wait for.
    if (watcher <= 0 || kill(watcher, SIGTERM) != 0)
        return;
    const auto until = std::chrono::steady_clock::now() + kEndWait;
    // The loop ends when the lock no longer names this pid or after kEndWait. It returns quietly
    // either way.
    while (idle::CWatcherLock::RunningWatcher() == watcher && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(kEndPoll);
}

}

std::string IdleWatcherAutostartPath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QFile::encodeName(config + QStringLiteral("/autostart/") + QLatin1String(kWatcherName) +
                             QStringLiteral(".desktop"))
        .toStdString();
}

std::string FindIdleWatcherProgram()
{
    const QString self = ToQString(util::GetLongModuleFilePath());
    const QString beside = QFileInfo(self).absolutePath() + u'/' + QLatin1String(kWatcherName);
    const QFileInfo besideInfo(beside);
    // A watcher beside this program wins only when it is a regular, executable file.
    if (besideInfo.isFile() && besideInfo.isExecutable())
        return QFile::encodeName(beside).toStdString();
    // findExecutable yields an empty string when PATH has no watcher, and that empty result means
    // not found.
    return QFile::encodeName(QStandardPaths::findExecutable(QLatin1String(kWatcherName))).toStdString();
}

IdleWatcherOutcome ApplyIdleWatcherAutostart(bool startWhenIdle)
{
    if (!startWhenIdle) {
        // The watcher is ended even when removing the entry fails. The outcome reflects only the
        // removal.
        const bool removed = RemoveEntry();
        EndRunningWatcher();
        return removed ? IdleWatcherOutcome::Applied : IdleWatcherOutcome::EntryNotWritten;
    }
    const QString watcher = ToQString(FindIdleWatcherProgram());
    if (watcher.isEmpty())
        return IdleWatcherOutcome::WatcherNotFound;
    if (!WriteEntry(watcher))
        return IdleWatcherOutcome::EntryNotWritten;
    // A watcher that is already running is kept as it is, not restarted with the program just
    // found.
    if (idle::CWatcherLock::RunningWatcher() > 0)
        return IdleWatcherOutcome::Applied;
    return StartDetachedProcess(watcher, {}) ? IdleWatcherOutcome::Applied
                                                : IdleWatcherOutcome::WatcherNotStarted;
}

}
