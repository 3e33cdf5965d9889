// The settings page's switch for the watcher: ticked writes the user's autostart
// entry and starts one watcher, unticked removes the entry and ends it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <QCoreApplication>
#include <QStandardPaths>

#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "e2e/E2eSupport.h"
#include "e2e/XServerRun.h"
#include "idle/CWatcherLock.h"
#include "idle/WatcherRun.h"
#include "platform/IdleWatcherAutostart.h"
#include "support/TempDir.h"

namespace {

using platform::IdleWatcherOutcome;

TEST(IdleAutostartTest, TickedStartsOneWatcherAndUntickedEndsIt)
{
    // These are static because QCoreApplication keeps references to argc and argv for its whole
    // lifetime; the application is created once per process and shared by all tests.
    static int argc = 1;
    static char name[] = "idle_autostart_test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    e2e::PrivateXServer server;
    ASSERT_TRUE(server.Start(QSize(640, 480)));
    testsupport::TempDir folder;
    idletest::WriteStandInSaver(folder.file("bin"), folder.file("starts.log"));
    // The watcher started from the entry is meant to read the same profile, where the idle time is
    // set to 120 minutes so that no saver starts during the test.
    app::CSettingsStore::SetProfileName("zandoro-saver");
    app::CSettingsStore::Write(app::Settings::iStartWhenIdleMinutes, 120);

    // The watcher is found on PATH, in a folder whose name needs quoting in Exec.
    const std::string watcherFolder = folder.file("my \"watcher\" $HOME 100%");
    std::filesystem::create_directories(watcherFolder);
    std::filesystem::copy_file(ZANDORO_IDLE_PROGRAM, watcherFolder + "/zandoro-idle");
    const std::string path = watcherFolder + ":" + folder.file("bin") + ":" + std::getenv("PATH");
    setenv("PATH", path.c_str(), 1);
    setenv("DISPLAY", server.Display().toLatin1().constData(), 1);
    unsetenv("WAYLAND_DISPLAY");

    ASSERT_EQ(platform::ApplyIdleWatcherAutostart(true), IdleWatcherOutcome::Applied);
    const std::string entry = testsupport::ReadFile(platform::IdleWatcherAutostartPath());
    // The whole path is quoted in the expected entry; the quote and the dollar sign are each
    // preceded by two backslashes, and the percent sign is doubled.
    EXPECT_NE(entry.find("\nExec=\"" + folder.path() + "/my \\\\\"watcher\\\\\" \\\\$HOME 100%%/zandoro-idle\"\n"),
              std::string::npos)
        << entry;
    EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
    // Writing the entry also starts a watcher; its start is asynchronous, so the pid is polled
    // through the watcher lock.
    ASSERT_TRUE(e2e::PollFor([] { return idle::CWatcherLock::RunningWatcher() > 0; }, e2e::kGenerousMs));
    const pid_t watcher = idle::CWatcherLock::RunningWatcher();

    // Ticked again (OK pressed twice): still that one watcher.
    ASSERT_EQ(platform::ApplyIdleWatcherAutostart(true), IdleWatcherOutcome::Applied);
    // A second apply must not start another watcher, so the pid is unchanged.
    EXPECT_EQ(idle::CWatcherLock::RunningWatcher(), watcher);

    ASSERT_EQ(platform::ApplyIdleWatcherAutostart(false), IdleWatcherOutcome::Applied);
    EXPECT_FALSE(std::filesystem::exists(platform::IdleWatcherAutostartPath()));
    // RunningWatcher gives 0 once no watcher holds the lock.
    EXPECT_EQ(idle::CWatcherLock::RunningWatcher(), 0);
    // Unticked again: nothing to remove, nothing to end, no fault.
    EXPECT_EQ(platform::ApplyIdleWatcherAutostart(false), IdleWatcherOutcome::Applied);
}

TEST(IdleAutostartTest, AMissingWatcherIsSaidAndWritesNoEntry)
{
    // PATH is replaced for the rest of the process; with no watcher anywhere on it, the apply must
    // refuse and write nothing.
    setenv("PATH", "/nonexistent-zandoro-path", 1);
    EXPECT_EQ(platform::ApplyIdleWatcherAutostart(true), IdleWatcherOutcome::WatcherNotFound);
    EXPECT_FALSE(std::filesystem::exists(platform::IdleWatcherAutostartPath()));
}

}
