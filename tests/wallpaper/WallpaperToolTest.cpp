// zandoro-tool wallpaper: the real program against GNOME's real schema with the
// keyfile backend, and its one-line failures.
#include <gtest/gtest.h>

#include <algorithm>

#include <QProcess>
#include <QUrl>

#include "WallpaperTestSupport.h"
#include "support/TestApplication.h"
#include "support/TempDir.h"
#include "support/Waiting.h"

namespace {

// exitCode stays -1 when the tool times out or ends abnormally, so an exit-code assertion fails
// instead of reading half-written output.
struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// ZANDORO_TOOL is the path of the built program, set at compile time; "wallpaper" is put in front
// of the caller's arguments, and the run waits at most kGenerousMs.
ToolRun RunTool(const QStringList& arguments, const QProcessEnvironment& env)
{
    QProcess tool;
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(ZANDORO_TOOL), QStringList{QStringLiteral("wallpaper")} + arguments);
    ToolRun run;
    // On timeout or crash the run comes back with exit code -1 and empty out and err.
    if (!tool.waitForFinished(testsupport::kGenerousMs) || tool.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = tool.exitCode();
    run.out = tool.readAllStandardOutput().toStdString();
    run.err = tool.readAllStandardError().toStdString();
    return run;
}

class WallpaperToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::Application();
        // Starts from the real environment and overrides only what decides the tool's path: GNOME
        // picks the gsettings route, the keyfile backend stores settings in a file rather than in
        // a running session service, and removing DISPLAY is what the "no X display" case depends
        // on.
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
        env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
        env.remove(QStringLiteral("DISPLAY"));
        picture = folder.file("picture.bmp");
        testsupport::WritePatternBmp(picture, 96, 64);
    }

    // Runs gsettings with the fixture's environment so it reads the same keyfile as the tool. The
    // output is GVariant text, so strings come back quoted, e.g. 'stretched'.
    std::string GSettingsGet(const char* key)
    {
        QProcess gsettings;
        gsettings.setProcessEnvironment(env);
        gsettings.start(QStringLiteral("gsettings"), {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.background"),
                                                      QString::fromLatin1(key)});
        gsettings.waitForFinished(testsupport::kGenerousMs);
        return gsettings.readAllStandardOutput().trimmed().toStdString();
    }

    testsupport::TempDir folder;
    QProcessEnvironment env;
    std::string picture;
};

TEST_F(WallpaperToolTest, InstallsThroughTheSessionsDesktopAndPrintsIt)
{
    const ToolRun run = RunTool({QString::fromStdString(picture), QStringLiteral("--style"), QStringLiteral("stretch")}, env);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "GNOME\n");
    EXPECT_EQ(GSettingsGet("picture-options"), "'stretched'");
    const std::string uri = GSettingsGet("picture-uri");
    ASSERT_GT(uri.size(), 2u);
    const std::string file = QUrl(QString::fromStdString(uri.substr(1, uri.size() - 2))).toLocalFile().toStdString();
    PLAnyBmp written;
    ASSERT_TRUE(testsupport::Decode(file, written)) << file;
    PLAnyBmp expected;
    testsupport::MakePattern(expected, 96, 64);
    ASSERT_EQ(written.GetWidth(), 96);
    // Nine sample points, corners and middles, are compared with the pattern the picture was
    // written from.
    for (const int y : {0, 33, 63})
        for (const int x : {0, 50, 95})
            EXPECT_EQ(testsupport::PixelAt(written, x, y), testsupport::PixelAt(expected, x, y));

    // Without --style the desktop keeps its style.
    ASSERT_EQ(RunTool({QString::fromStdString(picture)}, env).exitCode, 0);
    // A second run without --style must leave picture-options as the first run set it.
    EXPECT_EQ(GSettingsGet("picture-options"), "'stretched'");
}

TEST_F(WallpaperToolTest, FailsWithOneLine)
{
    // An empty folder used as both the schema folder and XDG_DATA_DIRS, so no schema can be found.
    testsupport::TempDir empty;
    struct Case {
        const char* name;
        QStringList arguments;
        std::vector<std::pair<QString, QString>> environment;
        const char* says;
    };
    const QString file = QString::fromStdString(picture);
    const Case cases[] = {
        {"no arguments", {}, {}, "usage"},
        {"unknown style", {file, QStringLiteral("--style"), QStringLiteral("zoom")}, {}, "--style"},
        {"missing file", {QString::fromStdString(folder.file("none.jpg"))}, {}, "none.jpg"},
        {"settings kept nowhere", {file}, {{QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory")}}, "memory"},
        {"schema not installed", {file},
         {{QStringLiteral("GSETTINGS_SCHEMA_DIR"), QString::fromStdString(empty.path())},
          {QStringLiteral("XDG_DATA_DIRS"), QString::fromStdString(empty.path())}},
         "not installed"},
        {"no session bus for XFCE", {file}, {{QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("XFCE")}},
         "no session bus"},
        {"no X display", {file}, {{QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("openbox")}}, "no X display"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case copies the fixture environment and overrides only its own variables, so cases
        // do not leak into one another.
        QProcessEnvironment caseEnv = env;
        for (const auto& [name, value] : c.environment)
            caseEnv.insert(name, value);
        const ToolRun run = RunTool(c.arguments, caseEnv);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        // Exactly one newline on stderr: the failure is a single line.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

}
