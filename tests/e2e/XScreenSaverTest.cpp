// The saver as an xscreensaver hack: the real daemon, as an unprivileged user on
// an X server of its own, with the installed hack in its list. The daemon is
// asked to blank, the screen must show the slideshow, and a key must end the
// hack the way the daemon ends it (SIGTERM) with its picture index stored.
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include "e2e/E2eSupport.h"
#include "e2e/XServerRun.h"
#include "support/StopProcess.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

using e2e::PollFor;

// True while process `pid` exists and is no zombie.
bool Alive(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// The process whose program file is `program`, or 0.
pid_t FindProcess(const fs::path& program)
{
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code unreadable;
        if (fs::read_symlink(entry.path() / "exe", unreadable) == program && Alive(std::stoi(name)))
            return std::stoi(name);
    }
    return 0;
}

class XScreenSaverTest : public testing::Test {
protected:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "saver_xscreensaver_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        for (const char* tool : {"Xvfb", "xscreensaver", "xscreensaver-command", "xdotool", "import", "setpriv"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed";

        // xscreensaver runs no hack as root: as root, run it as nobody.
        if (getuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            ASSERT_NE(nobody, nullptr);
            userId = nobody->pw_uid;
            groupId = nobody->pw_gid;
            asUser = {"--reuid=" + QString::number(userId), "--regid=" + QString::number(groupId), "--clear-groups"};
            // The user must reach its home and the installed program below ours.
            fs::permissions(testsupport::TestRoot(), fs::perms::others_exec, fs::perm_options::add);
        }
        Install();
        PrepareHome();
        StartXvfb();
        StartDaemon();
    }

    void TearDown() override
    {
        if (hack > 0 && Alive(hack))
            ::kill(hack, SIGKILL);
        for (QProcess* process : {&daemon, &xvfb})
            testsupport::StopProcess(*process);
    }

    void Install()
    {
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(ZANDORO_CMAKE_COMMAND,
                      {"--install", std::getenv("ZANDORO_BINARY_DIR"), "--prefix", QString::fromStdString(prefix.path())});
        ASSERT_TRUE(install.waitForFinished(120000) && install.exitCode() == 0) << install.readAll().toStdString();
        program = fs::canonical(prefix.file("bin/zandoro-saver"));
        hackLink = prefix.file("libexec/xscreensaver/zandoro-saver");
        ASSERT_TRUE(fs::is_symlink(hackLink));
    }

    // The user's home: the daemon's settings with our hack as the one saver, and
    // the saver's settings with an image folder of three pictures.
    void PrepareHome()
    {
        const std::string pictures = home.file("pictures");
        fs::create_directories(pictures);
        e2e::PrepareFolder(pictures);
        testsupport::WriteFile(home.file(".xscreensaver"),
                               "mode: one\nselected: 0\nlock: False\nsplash: False\nfade: False\nunfade: False\n"
                               "dpmsEnabled: False\ntimeout: 0:30:00\nprograms: \"Zandoro\" "
                                   + hackLink + " --root \\n\n");
        fs::create_directories(home.file(".config/Velmora"));
        testsupport::WriteFile(SettingsFile(), "[CZandoroPVApp]\nDatabaseFolderPath=" + pictures
                                                   + "\n\n[CZandoroPV]\niIdexOfNextFile=-1\n\n"
                                                     "[CPropertyPageImages]\nbCheckRandomOrder=0\n");
        fs::create_directories(home.file("runtime"));
        fs::permissions(home.file("runtime"), fs::perms::owner_all);
        if (getuid() != 0)
            return;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(home.path()))
            ASSERT_EQ(::lchown(entry.path().c_str(), userId, groupId), 0) << entry.path();
        ASSERT_EQ(::chown(home.path().c_str(), userId, groupId), 0);
    }

    std::string SettingsFile() const { return home.file(".config/Velmora/zandoro-saver.conf"); }

    void StartXvfb()
    {
        xvfb.start("Xvfb", {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0",
                            QStringLiteral("%1x%2x24").arg(e2e::kScreenWidth).arg(e2e::kScreenHeight)});
        ASSERT_TRUE(xvfb.waitForStarted(e2e::kGenerousMs));
        QByteArray number;
        while (!number.contains('\n') && xvfb.waitForReadyRead(e2e::kGenerousMs))
            number += xvfb.readAllStandardOutput();
        ASSERT_TRUE(number.contains('\n')) << "Xvfb gave no display number";
        display = ":" + QString::fromLatin1(number.trimmed());
        toolEnvironment = QProcessEnvironment::systemEnvironment();
        toolEnvironment.insert("DISPLAY", display);
    }

    // The user's whole environment: nothing of ours leaks into the daemon or
    // the hack it starts, but for the test run's mark, which shows a daemon or
    // hack left behind.
    QProcessEnvironment UserEnvironment() const
    {
        QProcessEnvironment environment;
        if (const char* mark = std::getenv("ZANDORO_TEST_RUN"))
            environment.insert("ZANDORO_TEST_RUN", QString::fromLatin1(mark));
        const QString userHome = QString::fromStdString(home.path());
        environment.insert("HOME", userHome);
        environment.insert("XDG_CONFIG_HOME", userHome + "/.config");
        environment.insert("XDG_DATA_HOME", userHome + "/.local/share");
        environment.insert("XDG_CACHE_HOME", userHome + "/.cache");
        environment.insert("XDG_RUNTIME_DIR", userHome + "/runtime");
        environment.insert("DISPLAY", display);
        environment.insert("PATH", "/usr/local/bin:/usr/bin:/bin");
        environment.insert("LANGUAGE", "en");
        environment.insert("LC_ALL", "C.UTF-8");
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent-zandoro-bus");
        return environment;
    }

    // Starts `command` as the user.
    void StartAsUser(QProcess& process, const QString& command, const QStringList& arguments) const
    {
        process.setProcessEnvironment(UserEnvironment());
        if (asUser.isEmpty())
            process.start(command, arguments);
        else
            process.start("setpriv", asUser + QStringList{command} + arguments);
    }

    bool RunAsUser(const QString& command, const QStringList& arguments) const
    {
        QProcess process;
        StartAsUser(process, command, arguments);
        return process.waitForFinished(e2e::kGenerousMs) && process.exitStatus() == QProcess::NormalExit
               && process.exitCode() == 0;
    }

    void StartDaemon()
    {
        daemon.setProcessChannelMode(QProcess::MergedChannels);
        StartAsUser(daemon, "xscreensaver", {"-no-splash", "-verbose"});
        ASSERT_TRUE(daemon.waitForStarted(e2e::kGenerousMs));
        ASSERT_TRUE(PollFor([this] { return RunAsUser("xscreensaver-command", {"-version"}); }, e2e::kGenerousMs))
            << "the daemon did not answer: " << daemon.readAll().toStdString();
    }

    // Waits until the picture box shows one of the pictures; the last screenshot.
    QImage WaitForPicture()
    {
        QImage shot;
        PollFor([&] {
            shot = e2e::Screenshot(prefix.file("screen.png"), toolEnvironment);
            if (shot.isNull())
                return false;
            for (const QColor& colour : e2e::kPictureColours)
                if (e2e::Distance(shot.pixel(e2e::kPictureX, e2e::kPictureY), colour.rgb()) < 30)
                    return true;
            return false;
        }, e2e::kGenerousMs);
        // Set ZANDORO_E2E_SHOTS to a folder to keep the screenshot for a look.
        if (const char* keep = std::getenv("ZANDORO_E2E_SHOTS"))
            QFile::copy(QString::fromStdString(prefix.file("screen.png")), QString::fromLocal8Bit(keep) + "/xscreensaver.png");
        return shot;
    }

    testsupport::TempDir prefix;
    testsupport::TempDir home;
    fs::path program;
    std::string hackLink;
    uid_t userId = 0;
    gid_t groupId = 0;
    QStringList asUser;
    QProcess xvfb;
    QProcess daemon;
    QString display;
    QProcessEnvironment toolEnvironment;
    pid_t hack = 0;
};

TEST_F(XScreenSaverTest, DaemonRunsTheSaverAndAKeyEndsIt)
{
    ASSERT_TRUE(RunAsUser("xscreensaver-command", {"-activate"}));
    ASSERT_TRUE(PollFor([this] { return (hack = FindProcess(program)) != 0; }, e2e::kGenerousMs))
        << "the daemon started no hack: " << daemon.readAll().toStdString();

    const QImage shot = WaitForPicture();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(e2e::kScreenWidth, e2e::kScreenHeight));
    bool showsAPicture = false;
    for (const QColor& colour : e2e::kPictureColours)
        showsAPicture |= e2e::Distance(shot.pixel(e2e::kPictureX, e2e::kPictureY), colour.rgb()) < 30;
    EXPECT_TRUE(showsAPicture) << "the screen does not show the slideshow";
    EXPECT_TRUE(Alive(hack));

    // The daemon takes the key, unblanks and ends its hack with SIGTERM. Right
    // after blanking the daemon may still let input pass unseen: the key is
    // pressed again every second until the hack is gone.
    int presses = 0;
    EXPECT_TRUE(PollFor(
        [&] {
            if (presses++ % 20 == 0) {
                EXPECT_TRUE(e2e::RunTool("xdotool", {"key", "x"}, toolEnvironment));
            }
            return !Alive(hack);
        },
        15000))
        << "the hack outlived the saver's end: " << daemon.readAll().toStdString();
    EXPECT_EQ(daemon.state(), QProcess::Running) << daemon.readAll().toStdString();

    const QSettings settings(QString::fromStdString(SettingsFile()), QSettings::IniFormat);
    const int stored = settings.value("CZandoroPV/iIdexOfNextFile", -1).toInt();
    EXPECT_GE(stored, 0) << "the hack stored no picture index";
    EXPECT_LT(stored, 3);
}

}
