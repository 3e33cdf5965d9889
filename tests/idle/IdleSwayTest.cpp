// zandoro-idle under a real Wayland compositor: headless sway (software
// rendering). sway 1.7 offers org_kde_kwin_idle, not ext-idle-notify-v1, so this
// run covers the KDE protocol; input comes through the virtual keyboard (wtype).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

#include <signal.h>
#include <unistd.h>

#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "e2e/E2eSupport.h"
#include "idle/WatcherRun.h"
#include "support/TempDir.h"

namespace {

using idletest::StandInStarts;
using idletest::WatcherRun;

class IdleSwayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "idle_sway_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        for (const char* tool : {"sway", "wtype", "setpriv"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        StartSway();
    }

    void TearDown() override
    {
        for (const qint64 pid : StandInStarts(log))
            kill(static_cast<pid_t>(pid), SIGTERM);
        if (sway.state() == QProcess::NotRunning)
            return;
        sway.terminate();
        if (!sway.waitForFinished(testsupport::kGenerousMs)) {
            sway.kill();
            sway.waitForFinished(testsupport::kGenerousMs);
        }
    }

    // sway refuses to run as root: there it runs as "nobody", in a runtime
    // folder of its own; the watcher reaches its socket by the full path.
    void StartSway()
    {
        const std::string runtime = folder.file("sway-runtime");
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        testsupport::WriteFile(folder.file("sway.conf"), "output HEADLESS-1 resolution 800x600\n");
        QStringList command{QStringLiteral("sway"), QStringLiteral("-c"), QString::fromStdString(folder.file("sway.conf"))};
        if (getuid() == 0) {
            ASSERT_EQ(chown(runtime.c_str(), 65534, static_cast<gid_t>(-1)), 0);
            // The folders above must let "nobody" through to its runtime folder.
            for (std::filesystem::path up = folder.path(); up != up.root_path(); up = up.parent_path())
                std::filesystem::permissions(up, std::filesystem::perms::others_exec,
                                             std::filesystem::perm_options::add);
            command = QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=nobody"),
                                  QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups")} +
                      command;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime));
        env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
        env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
        env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
        sway.setProcessEnvironment(env);
        sway.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sway.start(command.takeFirst(), command);
        ASSERT_TRUE(sway.waitForStarted(testsupport::kGenerousMs));
        ASSERT_TRUE(e2e::PollFor(
            [&] {
                for (const auto& entry : std::filesystem::directory_iterator(runtime))
                    if (entry.path().filename().string().starts_with("wayland-") && entry.is_socket()) {
                        socket = entry.path().string();
                        return true;
                    }
                return false;
            },
            e2e::kGenerousMs))
            << "sway made no Wayland socket";
    }

    QProcessEnvironment WaylandEnvironment()
    {
        QProcessEnvironment env =
            idletest::WatcherEnvironment(QProcessEnvironment::systemEnvironment(), folder.file("bin"), 1000);
        env.remove(QStringLiteral("DISPLAY"));
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), QString::fromStdString(socket));
        return env;
    }

    testsupport::TempDir folder;
    const std::string log = folder.file("starts.log");
    QProcess sway;
    std::string socket;
};

TEST_F(IdleSwayTest, StartsTheSaverAfterIdleAndAgainAfterTheNextIdlePeriod)
{
    idletest::WriteStandInSaver(folder.file("bin"), log);
    app::CSettingsStore::SetProfileName("zandoro-saver");
    app::CSettingsStore::Write(app::Settings::iStartWhenIdleMinutes, 2);
    const QProcessEnvironment env = WaylandEnvironment();
    WatcherRun watcher;
    ASSERT_TRUE(watcher.Start(env));
    ASSERT_TRUE(watcher.WaitForLog(QStringLiteral("through Wayland org_kde_kwin_idle"))) << watcher.Log().toStdString();
    ASSERT_TRUE(watcher.WaitForLog(QStringLiteral("started the saver"))) << watcher.Log().toStdString();
    ASSERT_EQ(StandInStarts(log).size(), 1u);
    kill(static_cast<pid_t>(StandInStarts(log)[0]), SIGTERM);
    ASSERT_TRUE(watcher.WaitForLog(QStringLiteral("the saver ended")));

    // A key through the virtual keyboard is input; the next idle period starts it again.
    QProcess key;
    key.setProcessEnvironment(env);
    key.start(QStringLiteral("wtype"), {QStringLiteral("a")});
    ASSERT_TRUE(key.waitForFinished(testsupport::kGenerousMs));
    ASSERT_EQ(key.exitCode(), 0) << key.readAllStandardError().toStdString();
    ASSERT_TRUE(watcher.WaitForLog(QStringLiteral("started the saver"), 2)) << watcher.Log().toStdString();
    EXPECT_EQ(StandInStarts(log).size(), 2u);
}

}
