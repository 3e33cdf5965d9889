// zandoro-saver --help: the usage on standard output, status 0, with no display
// to connect to and no settings read or written.
#include <filesystem>
#include <string>
#include <vector>

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include "startup/SaverUsage.h"
#include "support/TempDir.h"

namespace {

// The outcome of one run. exitCode stays -1 unless the process ended normally, so a crash never
// reads as status 0.
struct SaverRun {
    bool finished = false;
    int exitCode = -1;
    std::string out;
    std::string err;
};

SaverRun RunSaver(const QStringList& arguments, const QString& language)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // All display variables are removed, so the usage must print without connecting to any
    // display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XSCREENSAVER_WINDOW"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LANGUAGE"), language);
    QProcess saver;
    saver.setProcessEnvironment(environment);
    saver.start(QStringLiteral(ZANDORO_SAVER_PROGRAM), arguments);
    SaverRun run;
    // Waits at most 60 seconds. A hung run leaves finished false, and the assertion below then
    // fails.
    run.finished = saver.waitForFinished(60000);
    run.exitCode = saver.exitStatus() == QProcess::NormalExit ? saver.exitCode() : -1;
    run.out = saver.readAllStandardOutput().toStdString();
    run.err = saver.readAllStandardError().toStdString();
    return run;
}

// Each case checks status 0, one expected phrase on standard output and an empty standard error.
// The German case checks that LANGUAGE selects the translated usage.
TEST(SaverUsage, HelpPrintsTheUsageOnStandardOutputWithoutADisplay)
{
    struct Case {
        QStringList arguments;
        const char* language;
        const char* expected;
    };
    const Case cases[] = {
        {{"--help"}, "en", "Usage: zandoro-saver [-c]"},
        {{"-h"}, "en", "zandoro-saver --root [--window-id ID]"},
        // Anywhere among the arguments, even after a mode.
        {{"-s", "--help"}, "en", "run the saver full screen"},
        {{"--help"}, "de", "Aufruf: zandoro-saver [-c]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString() + " " + c.language);
        const SaverRun run = RunSaver(c.arguments, QString::fromLatin1(c.language));
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find(c.expected), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "");
    }
    // Nothing was stored: the usage ends before the settings are touched.
    EXPECT_FALSE(std::filesystem::exists(testsupport::TestRoot() + "/home/.config/Velmora")) << "settings written";
}

// Only an exact "--help" or "-h" counts, anywhere among the arguments: "--helper" and "-H" do not.
TEST(SaverUsage, OnlyTheHelpOptionsAskForIt)
{
    struct Case {
        std::vector<std::string> arguments;
        bool asks;
    };
    const Case cases[] = {
        {{"--help"}, true},
        {{"-h"}, true},
        {{"/p", "1234", "--help"}, true},
        {{}, false},
        {{"-s"}, false},
        {{"/c:1234"}, false},
        {{"--helper"}, false},
        {{"-H"}, false},
        {{"--window-id", "0x1c"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::AsksForUsage(c.arguments), c.asks) << testing::PrintToString(c.arguments);
    // The two argument values must give different usage texts.
    EXPECT_NE(app::SaverUsageText(1), app::SaverUsageText(2));
}

}
