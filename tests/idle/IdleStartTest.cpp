// What zandoro-idle says at start when it cannot or must not watch: each case
// ends with its own exit code and a message that names the reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include "idle/WatcherRun.h"
#include "support/TempDir.h"

namespace {

using idletest::WatcherEnvironment;
using idletest::WatcherRun;

class IdleStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "idle_start_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        idletest::WriteStandInSaver(folder.file("bin"), folder.file("starts.log"));
        // Nothing to watch: no display, no compositor, no bus.
        env = WatcherEnvironment(QProcessEnvironment::systemEnvironment(), folder.file("bin"), 1000);
        env.remove(QStringLiteral("DISPLAY"));
    }

    testsupport::TempDir folder;
    QProcessEnvironment env;
};

TEST_F(IdleStartTest, NoIdleSourceNamesWhatItTried)
{
    WatcherRun watcher;
    ASSERT_TRUE(watcher.Start(env));
    EXPECT_EQ(watcher.WaitForExit(), 2);
    const QString log = watcher.Log();
    for (const char* reason : {"no idle source found", "WAYLAND_DISPLAY is not set", "no session bus",
                               "DISPLAY is not set"})
        EXPECT_TRUE(log.contains(QString::fromLatin1(reason))) << reason << " missing from:\n" << log.toStdString();
}

TEST_F(IdleStartTest, NoSaverOnPathOrBeside)
{
    env.insert(QStringLiteral("PATH"), QString::fromStdString(folder.file("empty")));
    WatcherRun watcher;
    ASSERT_TRUE(watcher.Start(env));
    EXPECT_EQ(watcher.WaitForExit(), 5);
    EXPECT_TRUE(watcher.Log().contains(QStringLiteral("zandoro-saver is neither beside this program nor on PATH")));
}

// Two hosts would fight over the screen: a running xscreensaver (here any
// program of that process name) on this display stops the watcher before
// anything else; one on another display is none of its business.
TEST_F(IdleStartTest, ARunningXScreenSaverOnThisDisplayIsNamed)
{
    const std::string fake = folder.file("xscreensaver");
    std::filesystem::copy_file("/bin/sleep", fake);
    QProcessEnvironment fakeEnv = QProcessEnvironment::systemEnvironment();
    // A display no server answers: the watcher decides before it connects.
    fakeEnv.insert(QStringLiteral("DISPLAY"), QStringLiteral(":4711"));
    QProcess xscreensaver;
    xscreensaver.setProcessEnvironment(fakeEnv);
    xscreensaver.start(QString::fromStdString(fake), {QStringLiteral("1000")});
    ASSERT_TRUE(xscreensaver.waitForStarted(testsupport::kGenerousMs));

    const struct {
        const char* display;
        int exitCode;
    } cases[] = {{":4711", 3}, {":4712", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display);
        QProcessEnvironment watcherEnv = env;
        watcherEnv.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(c.display));
        WatcherRun watcher;
        ASSERT_TRUE(watcher.Start(watcherEnv));
        EXPECT_EQ(watcher.WaitForExit(), c.exitCode) << watcher.Log().toStdString();
        EXPECT_EQ(watcher.Log().contains(QStringLiteral("xscreensaver runs in this session")), c.exitCode == 3)
            << watcher.Log().toStdString();
    }
    xscreensaver.kill();
    xscreensaver.waitForFinished(testsupport::kGenerousMs);
}

}
