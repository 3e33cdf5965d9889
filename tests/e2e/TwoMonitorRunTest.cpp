// Runs zandoro-saver -s under Xvfb with a window manager on two monitors side by
// side: one 1600 x 600 screen split by RandR into two 800 x 600 monitors, which
// Qt's X11 platform reports as two screens. The other monitor shows a slideshow
// of its own, the primary monitor's picture or black, as the settings file
// says, and a mouse movement on it ends the saver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include <QColor>
#include <QImage>
#include <QProcess>

#include <xcb/xcb.h>

#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "e2e/E2eSupport.h"
#include "e2e/SaverPictures.h"
#include "XServerRun.h"
#include "WindowManagerCheck.h"
#include "support/StopProcess.h"
#include "support/TempDir.h"

namespace settings = app::Settings;

namespace {

using e2e::Distance;
using e2e::PollFor;

const QSize kScreen(1600, 600);
// Each monitor is laid out like a saver on 800 x 600: half the design size.
constexpr int kMonitorWidth = 800;
// The picture box's middle on a monitor, and points of the artwork around it
// (clear of the panels and the ticker box, which only the primary monitor shows).
const QPoint kPicture(300, 210);
const QPoint kArtwork[] = {QPoint(10, 10), QPoint(700, 60), QPoint(650, 200)};

// The index of the prepared picture whose colour `pixel` shows, if any.
std::optional<int> PictureAt(const QImage& shot, QPoint pixel)
{
    for (int i = 0; i < 3; ++i)
        if (Distance(shot.pixel(pixel), e2e::kPictureColours[i].rgb()) < 30)
            return i;
    return std::nullopt;
}

int NonBlackPixels(const QImage& shot, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += (shot.pixel(x, y) & 0xFFFFFF) != 0;
    return count;
}

// Runs `program` to its end and returns what it wrote to standard output.
QString ToolOutput(const QString& program, const QStringList& arguments, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    process.waitForFinished(e2e::kGenerousMs);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// What the second monitor shows.
enum class Second {
    Black,
    OtherPicture, // a slideshow of its own, never the primary monitor's picture
    SamePicture,
};

struct OtherMonitorsCase {
    const char* name;
    int otherMonitors; // iOtherMonitors
    Second second;
};

void PrintTo(const OtherMonitorsCase& which, std::ostream* out)
{
    *out << which.name;
}

const OtherMonitorsCase kCases[] = {
    {"OwnSlideshow", 1, Second::OtherPicture},
    {"SamePicture", 2, Second::SamePicture},
    {"Black", 0, Second::Black},
};

class TwoMonitorRunTest : public ::testing::TestWithParam<OtherMonitorsCase> {
protected:
    void SetUp() override
    {
        e2e::EnsureCoreApplication("saver_e2e_test");
        if (const char* missing = e2e::MissingTool({"Xvfb", "xdotool", "import", "openbox", "xrandr"}))
            GTEST_SKIP() << missing << " is not installed";
        ASSERT_TRUE(xserver.Start(kScreen)) << "Xvfb gave no display number";
        // Xvfb resets when its last client leaves, which drops the monitors: this
        // connection stays until the end.
        connection = xcb_connect(xserver.Display().toLatin1().constData(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(connection));
        ASSERT_TRUE(e2e::StartOpenbox(windowManager, xserver.Env()));
        ASSERT_TRUE(PollFor([&] { return WindowManagerRunning(); }, e2e::kGenerousMs)) << "openbox did not start";
        SplitIntoTwoMonitors();

        pictures = e2e::PrepareSaverPictures(folder.path());
        app::CSettingsStore::Write(settings::bCheckRandomOrder, 0);
        app::CSettingsStore::Write(settings::iOtherMonitors, GetParam().otherMonitors);
    }

    void TearDown() override
    {
        for (QProcess* process : {&saver, &windowManager})
            testsupport::StopProcess(*process);
        if (connection)
            xcb_disconnect(connection);
        app::CSettingsStore::Write(settings::iOtherMonitors, 0);
    }

    // The left monitor takes Xvfb's only output ("screen"), which replaces the
    // output's own monitor over the whole screen, and is the primary one.
    void SplitIntoTwoMonitors()
    {
        const QProcessEnvironment& env = xserver.Env();
        ASSERT_TRUE(e2e::RunTool(QStringLiteral("xrandr"),
                                 {QStringLiteral("--setmonitor"), QStringLiteral("right"),
                                  QStringLiteral("800/211x600/158+800+0"), QStringLiteral("none")}, env));
        ASSERT_TRUE(e2e::RunTool(QStringLiteral("xrandr"),
                                 {QStringLiteral("--setmonitor"), QStringLiteral("left"),
                                  QStringLiteral("800/211x600/158+0+0"), QStringLiteral("screen")}, env));
        ASSERT_TRUE(e2e::RunTool(QStringLiteral("xrandr"),
                                 {QStringLiteral("--output"), QStringLiteral("screen"), QStringLiteral("--primary")}, env));
        const QString monitors = ToolOutput(QStringLiteral("xrandr"), {QStringLiteral("--listmonitors")}, env);
        ASSERT_TRUE(monitors.startsWith(QStringLiteral("Monitors: 2"))) << monitors.toStdString();
    }

    // True once a window manager announced itself on the root window.
    bool WindowManagerRunning() { return e2e::WindowManagerAnnounced(connection); }

    // Screenshots until `shown` holds for one or the saver ended; the last one.
    QImage WaitForScreen(const std::function<bool(const QImage&)>& shown)
    {
        QImage shot;
        PollFor([&] {
            shot = e2e::Screenshot(folder.file("monitors.png"), xserver.Env());
            return saver.state() == QProcess::NotRunning || (shot.size() == kScreen && shown(shot));
        }, e2e::kGenerousMs);
        if (const char* keep = std::getenv("ZANDORO_E2E_SCREENSHOT"))
            shot.save(QString::fromLocal8Bit(keep).replace(QStringLiteral(".png"),
                                                            QStringLiteral("-%1.png").arg(QLatin1String(GetParam().name))));
        return shot;
    }

    testsupport::TempDir folder;
    e2e::PrivateXServer xserver;
    xcb_connection_t* connection = nullptr;
    QProcess windowManager;
    QProcess saver;
    std::string pictures;
};

}

TEST_P(TwoMonitorRunTest, TheSecondMonitorShowsWhatTheSettingSaysAndItsMouseEndsTheSaver)
{
    const Second second = GetParam().second;
    const QPoint secondPicture = kPicture + QPoint(kMonitorWidth, 0);
    const QRect secondMonitor(kMonitorWidth, 0, kMonitorWidth, kScreen.height());
    saver.setProcessEnvironment(xserver.Env());
    saver.start(QStringLiteral(ZANDORO_SAVER_PROGRAM), {QStringLiteral("-s")});
    ASSERT_TRUE(saver.waitForStarted(e2e::kGenerousMs));

    // The monitors change their pictures one after the other: a screenshot may
    // fall between the two, so the wait is for the whole expected screen.
    const QImage shot = WaitForScreen([&](const QImage& image) {
        const std::optional<int> primary = PictureAt(image, kPicture);
        if (!primary)
            return false;
        switch (second) {
        case Second::Black:
            return NonBlackPixels(image, secondMonitor) == 0;
        case Second::OtherPicture:
            return PictureAt(image, secondPicture).value_or(*primary) != *primary;
        case Second::SamePicture:
            return PictureAt(image, secondPicture) == primary;
        }
        return false;
    });
    ASSERT_EQ(saver.state(), QProcess::Running) << "the saver ended by itself: "
                                                << saver.readAllStandardError().toStdString();
    ASSERT_EQ(shot.size(), kScreen);
    const std::optional<int> first = PictureAt(shot, kPicture);
    ASSERT_TRUE(first.has_value()) << "no picture on the primary monitor";
    if (second == Second::Black) {
        EXPECT_EQ(NonBlackPixels(shot, secondMonitor), 0);
    } else {
        const std::optional<int> shown = PictureAt(shot, secondPicture);
        ASSERT_TRUE(shown.has_value()) << "no picture on the second monitor";
        if (second == Second::OtherPicture)
            EXPECT_NE(*shown, *first) << "both monitors show the same picture";
        else
            EXPECT_EQ(*shown, *first) << "the second monitor shows another picture";
        // The second monitor's artwork is the primary one's, pixel for pixel.
        for (const QPoint p : kArtwork) {
            SCOPED_TRACE(p.x());
            EXPECT_LE(Distance(shot.pixel(p + QPoint(kMonitorWidth, 0)), shot.pixel(p)), 6);
            EXPECT_GT(Distance(shot.pixel(p), qRgb(0, 0, 0)), 30);
        }
    }

    // The first movement is where the mouse is; a later one elsewhere ends the
    // saver. Qt folds motion events that come together, so the mouse goes to and
    // fro on the second monitor until the saver is gone.
    int step = 0;
    EXPECT_TRUE(PollFor([&] {
        if (saver.state() == QProcess::NotRunning)
            return true;
        const int x = kMonitorWidth + 200 + 300 * (step++ % 2);
        e2e::RunTool(QStringLiteral("xdotool"),
                     {QStringLiteral("mousemove"), QString::number(x), QStringLiteral("300")}, xserver.Env());
        return saver.waitForFinished(200);
    }, e2e::kGenerousMs)) << "the saver did not end";
    EXPECT_EQ(saver.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(saver.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(OtherMonitors, TwoMonitorRunTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OtherMonitorsCase>& param) { return param.param.name; });
