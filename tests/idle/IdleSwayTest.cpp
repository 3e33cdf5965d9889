// zandoro-idle under a real Wayland compositor: headless sway (software
// rendering). sway 1.7 offers org_kde_kwin_idle, not ext-idle-notify-v1, so this
// run covers the KDE protocol; input comes through the virtual keyboard (wtype).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QCoreApplication>
#include <QProcess>

#include <signal.h>

#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "idle/WatcherRun.h"
#include "support/HeadlessSway.h"
#include "support/TempDir.h"

namespace {

using idletest::WaitForStandInStarts;
using idletest::WatcherRun;

TEST(IdleSwayTest, StartsTheSaverAfterIdleAndAgainAfterTheNextIdlePeriod)
{
    static int argc = 1;
    static char name[] = "idle_sway_test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    if (const QString missing = testsupport::HeadlessSway::MissingTools(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " not installed";
    testsupport::HeadlessSway sway({testsupport::SwayOutput{QSize(800, 600)}});
    ASSERT_TRUE(sway.Start()) << sway.Error().toStdString();

    // The watcher runs as the test's own user with the test's settings; it
    // reaches the compositor's socket by its full path.
    testsupport::TempDir folder;
    const std::string log = folder.file("starts.log");
    idletest::WriteStandInSaver(folder.file("bin"), log);
    app::CSettingsStore::SetProfileName("zandoro-saver");
    app::CSettingsStore::Write(app::Settings::iStartWhenIdleMinutes, 2);
    QProcessEnvironment env =
        idletest::WatcherEnvironment(QProcessEnvironment::systemEnvironment(), folder.file("bin"), 1000);
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("WAYLAND_DISPLAY"),
               sway.Env().value(QStringLiteral("XDG_RUNTIME_DIR")) + u'/' + sway.WaylandDisplay());

    WatcherRun watcher;
    ASSERT_TRUE(watcher.Start(env));
    ASSERT_TRUE(watcher.WaitForLog(QStringLiteral("through Wayland org_kde_kwin_idle"))) << watcher.Log().toStdString();
    ASSERT_TRUE(watcher.WaitForLog(QStringLiteral("started the saver"))) << watcher.Log().toStdString();
    const std::vector<qint64> first = WaitForStandInStarts(log, 1);
    ASSERT_EQ(first.size(), 1u);
    kill(static_cast<pid_t>(first[0]), SIGTERM);
    ASSERT_TRUE(watcher.WaitForLog(QStringLiteral("the saver ended")));

    // A key is input; the next idle period starts the saver again.
    ASSERT_TRUE(sway.Type({QStringLiteral("a")}));
    ASSERT_TRUE(watcher.WaitForLog(QStringLiteral("started the saver"), 2)) << watcher.Log().toStdString();
    const std::vector<qint64> both = WaitForStandInStarts(log, 2);
    EXPECT_EQ(both.size(), 2u);
    for (const qint64 pid : both)
        kill(static_cast<pid_t>(pid), SIGTERM);
}

}
