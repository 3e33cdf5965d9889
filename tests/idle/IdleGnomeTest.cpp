// zandoro-idle against GNOME's idle monitor and session manager, played by a
// stand-in on a private bus: the watch it asks for, an inhibitor held and
// released, and the next idle period after the saver ended.
#include <gtest/gtest.h>

#include <string>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>

#include <signal.h>

#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "idle/WatcherRun.h"
#include "support/TempDir.h"

namespace {

using idletest::StandInStarts;
using idletest::WaitForStandInStarts;
using idletest::WatcherRun;

// Asks the process to end and kills it if it has not finished in time; a process that has already
// ended is left alone.
void Stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(testsupport::kGenerousMs)) {
        process.kill();
        process.waitForFinished(testsupport::kGenerousMs);
    }
}

// Reads `process`'s standard output until a line holds `text`; all of it so far.
bool WaitForOutput(QProcess& process, QByteArray& seen, const QByteArray& text)
{
    // Gives up when the deadline passes or the process has ended. The 100 ms read steps let both
    // checks run while waiting, and seen keeps all output, so text printed earlier matches at
    // once.
    const QDeadlineTimer deadline(testsupport::kGenerousMs);
    while (!seen.contains(text)) {
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            return false;
        process.waitForReadyRead(100);
        seen += process.readAllStandardOutput();
    }
    return true;
}

class IdleGnomeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "idle_gnome_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        bus.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QByteArray address;
        ASSERT_TRUE(WaitForOutput(bus, address, "\n"));
        // At 1000 ms per settings minute, the 3 minutes written below become the "AddIdleWatch
        // 3000" the test waits for.
        env = idletest::WatcherEnvironment(QProcessEnvironment::systemEnvironment(), folder.file("bin"), 1000);
        // With DISPLAY removed, the watcher cannot watch through X11 and has to use the bus.
        env.remove(QStringLiteral("DISPLAY"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(address.trimmed()));

        standIn.setProcessEnvironment(env);
        standIn.start(QStringLiteral(ZANDORO_GNOME_STAND_IN), {});
        ASSERT_TRUE(WaitForOutput(standIn, standInOutput, "ready"));
        idletest::WriteStandInSaver(folder.file("bin"), log);
        app::CSettingsStore::SetProfileName("zandoro-saver");
        app::CSettingsStore::Write(app::Settings::iStartWhenIdleMinutes, 3);
    }

    void TearDown() override
    {
        for (const qint64 pid : StandInStarts(log))
            kill(static_cast<pid_t>(pid), SIGTERM);
        Stop(standIn);
        Stop(bus);
    }

    // Calls a method of the stand-in's test interface.
    void Drive(const char* method, const QStringList& arguments = {})
    {
        QProcess call;
        call.setProcessEnvironment(env);
        call.start(QStringLiteral("gdbus"), QStringList{QStringLiteral("call"), QStringLiteral("--session"),
                                                        QStringLiteral("--dest"),
                                                        QStringLiteral("org.gnome.Mutter.IdleMonitor"),
                                                        QStringLiteral("--object-path"), QStringLiteral("/"),
                                                        QStringLiteral("--method"),
                                                        QStringLiteral("org.zandoro.Test.") + QLatin1String(method)} +
                                                arguments);
        // A failing ASSERT here only returns from Drive; the calling test goes on unless it checks
        // for a fatal failure.
        ASSERT_TRUE(call.waitForFinished(testsupport::kGenerousMs));
        ASSERT_EQ(call.exitCode(), 0) << call.readAllStandardError().toStdString();
    }

    testsupport::TempDir folder;
    const std::string log = folder.file("starts.log");
    QProcess bus;
    QProcess standIn;
    QByteArray standInOutput;
    QProcessEnvironment env;
};

TEST_F(IdleGnomeTest, AnInhibitorHoldsTheSaverBackUntilReleased)
{
    // The inhibitor is set before the watcher starts, so the first idle period already meets it.
    Drive("SetInhibited", {QStringLiteral("true")});
    WatcherRun watcher;
    ASSERT_TRUE(watcher.Start(env));
    ASSERT_TRUE(watcher.WaitForLog(QStringLiteral("through GNOME org.gnome.Mutter.IdleMonitor")))
        << watcher.Log().toStdString();
    // Three settings minutes of 1000 ms each.
    ASSERT_TRUE(WaitForOutput(standIn, standInOutput, "AddIdleWatch 3000\n")) << standInOutput.toStdString();

    // The fired idle watch makes the watcher ask IsInhibited, log the hold and add a user-active
    // watch instead of starting the saver.
    Drive("BecomeIdle");
    ASSERT_TRUE(watcher.WaitForLog(QStringLiteral("an inhibitor holds the saver back"))) << watcher.Log().toStdString();
    ASSERT_TRUE(WaitForOutput(standIn, standInOutput, "AddUserActiveWatch"));
    EXPECT_TRUE(StandInStarts(log).empty());

    // Released while the user stays away: the watcher asks again and starts the saver.
    Drive("SetInhibited", {QStringLiteral("false")});
    ASSERT_TRUE(watcher.WaitForLog(QStringLiteral("started the saver"))) << watcher.Log().toStdString();
    const std::vector<qint64> first = WaitForStandInStarts(log, 1);
    ASSERT_EQ(first.size(), 1u);
    kill(static_cast<pid_t>(first[0]), SIGTERM);
    ASSERT_TRUE(watcher.WaitForLog(QStringLiteral("the saver ended")));

    // Input, then the next idle period: the saver once more.
    Drive("BecomeActive");
    Drive("BecomeIdle");
    ASSERT_TRUE(watcher.WaitForLog(QStringLiteral("started the saver"), 2)) << watcher.Log().toStdString();
    EXPECT_EQ(WaitForStandInStarts(log, 2).size(), 2u);
}

}
