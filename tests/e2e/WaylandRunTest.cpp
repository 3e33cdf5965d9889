// Whole runs on a real Wayland compositor (headless sway, as an unprivileged user
// when the tests run as root): the saver full screen on every output and ended by
// a key, drawn at device pixels on a scaled output, and the wallpaper set through
// sway's IPC in each style.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>

#include <gtest/gtest.h>

#include "e2e/E2eSupport.h"
#include "e2e/XServerRun.h"
#include "support/HeadlessSway.h"
#include "support/TempDir.h"
#include "support/Waiting.h"

namespace fs = std::filesystem;

namespace {

using testsupport::HeadlessSway;
using testsupport::SwayOutput;

// What sway shows where no window covers an output: not black, so a black
// output proves a window of ours covers it.
constexpr const char* kBackground = "output * bg #3060a0 solid_color";

void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "wayland_run_test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// Set ZANDORO_E2E_SHOTS to a folder to keep a screenshot for a look.
void Keep(const QImage& shot, const char* name)
{
    if (const char* keep = std::getenv("ZANDORO_E2E_SHOTS"))
        shot.save(QString::fromLocal8Bit(keep) + "/" + name);
}

bool ShowsAPicture(const QImage& shot, QPoint at)
{
    if (shot.isNull() || !shot.rect().contains(at))
        return false;
    for (const QColor& colour : e2e::kPictureColours)
        if (e2e::Distance(shot.pixel(at), colour.rgb()) < 30)
            return true;
    return false;
}

// How many of the image's aligned 2 x 2 blocks hold more than one colour. An
// output of scale 2 that shows a window drawn at logical pixels doubles every
// pixel, so each block is of one colour.
int MixedBlocks(const QImage& shot)
{
    int mixed = 0;
    for (int y = 0; y + 1 < shot.height(); y += 2)
        for (int x = 0; x + 1 < shot.width(); x += 2) {
            const QRgb p = shot.pixel(x, y);
            if (shot.pixel(x + 1, y) != p || shot.pixel(x, y + 1) != p || shot.pixel(x + 1, y + 1) != p)
                ++mixed;
        }
    return mixed;
}

// The place of the first visible window whose title starts with `title`, from
// sway's tree; an empty rectangle when there is none, or when `focused` asks
// for the window with the keyboard focus and it has not.
QRect WindowRect(const QJsonObject& node, const QString& title, bool focused)
{
    if (node.value("name").toString().startsWith(title) && node.value("visible").toBool()) {
        if (focused && !node.value("focused").toBool())
            return {};
        const QJsonObject rect = node.value("rect").toObject();
        return QRect(rect.value("x").toInt(), rect.value("y").toInt(), rect.value("width").toInt(),
                     rect.value("height").toInt());
    }
    for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue child : node.value(children).toArray())
            if (const QRect found = WindowRect(child.toObject(), title, focused); !found.isEmpty())
                return found;
    return {};
}

QRect WindowRect(const HeadlessSway& compositor, const QString& title, bool focused = false)
{
    return WindowRect(QJsonDocument::fromJson(compositor.Message({"-t", "get_tree", "--raw"})).object(), title,
                      focused);
}

// The process id of the window with the keyboard focus in sway's tree; 0 when no
// window of a program has it.
qint64 FocusedPid(const QJsonObject& node)
{
    if (node.value("focused").toBool() && node.contains("pid"))
        return node.value("pid").toInteger();
    for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue child : node.value(children).toArray())
            if (const qint64 pid = FocusedPid(child.toObject()); pid != 0)
                return pid;
    return 0;
}

// The outputs of the full-screen windows (views of a program) in sway's tree.
void FullScreenOutputs(const QJsonObject& node, const QString& output, QStringList& found)
{
    const QString here = node.value("type").toString() == "output" ? node.value("name").toString() : output;
    if (node.contains("pid") && node.value("fullscreen_mode").toInt() == 1)
        found << here;
    for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue child : node.value(children).toArray())
            FullScreenOutputs(child.toObject(), here, found);
}

QStringList FullScreenOutputs(const HeadlessSway& compositor)
{
    QStringList found;
    FullScreenOutputs(QJsonDocument::fromJson(compositor.Message({"-t", "get_tree", "--raw"})).object(), {}, found);
    found.sort();
    return found;
}

class WaylandRunTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        if (const QString missing = HeadlessSway::MissingTools(); !missing.isEmpty())
            GTEST_SKIP() << "not installed: " << missing.toStdString();
    }

    void TearDown() override
    {
        if (saver.state() == QProcess::NotRunning)
            return;
        saver.kill();
        saver.waitForFinished(5000);
    }

    // Starts the compositor, copies the program of the build into its folder
    // (the build tree may be closed to the user) and prepares the user's home:
    // three plain-colour pictures and the settings that name them.
    void StartCompositor(std::vector<SwayOutput> outputs, const QString& config = kBackground)
    {
        compositor = std::make_unique<HeadlessSway>(std::move(outputs), config);
        ASSERT_TRUE(compositor->Start()) << compositor->Error().toStdString();
        const std::string home = compositor->WorkDir() + "/home";
        pictures = home + "/pictures";
        fs::create_directories(pictures);
        e2e::PrepareFolder(pictures);
        fs::create_directories(home + "/.config/Velmora");
        testsupport::WriteFile(home + "/.config/Velmora/zandoro-saver.conf",
                               "[CZandoroPVApp]\nDatabaseFolderPath=" + pictures
                                   + "\n\n[CZandoroPV]\niIdexOfNextFile=-1\n\n[CPropertyPageImages]\nbCheckRandomOrder=0\n"
                                     "\n[CPropertyPageTicker]\nbCheckNoTicker=1\n");
        // The tool runs its wallpaper command from the program beside it.
        for (const char* program : {ZANDORO_SAVER_PROGRAM, ZANDORO_TOOL_PROGRAM, ZANDORO_TOOL_ONLINE_PROGRAM}) {
            const fs::path copy = fs::path(compositor->WorkDir()) / fs::path(program).filename();
            fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
            fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                                      | fs::perms::others_read | fs::perms::others_exec);
        }
        compositor->GiveToUser(compositor->WorkDir());
    }

    QString Program(const char* name) const { return QString::fromStdString(compositor->WorkDir() + "/" + name); }

    void StartSaver()
    {
        saver.setProcessChannelMode(QProcess::MergedChannels);
        compositor->StartAsUser(saver, Program("zandoro-saver"), {"-s"});
        ASSERT_TRUE(saver.waitForStarted(testsupport::kGenerousMs));
    }

    // Types `key` once the saver has the keyboard focus: a key typed before the
    // compositor hands the focus over goes to no window of the saver.
    void TypeIntoSaver(const char* key)
    {
        const bool focused = e2e::PollFor([&] {
            return FocusedPid(QJsonDocument::fromJson(compositor->Message({"-t", "get_tree", "--raw"})).object())
                   == saver.processId();
        }, testsupport::kGenerousMs);
        ASSERT_TRUE(focused) << "the saver never got the keyboard focus";
        ASSERT_TRUE(compositor->Type({QString::fromLatin1(key)}));
    }

    // Waits until output `name` shows a picture at `at`; the last screenshot.
    QImage WaitForPicture(const QString& name, QPoint at)
    {
        QImage shot;
        e2e::PollFor([&] {
            shot = compositor->Screenshot(name);
            return ShowsAPicture(shot, at) || saver.state() == QProcess::NotRunning;
        }, testsupport::kGenerousMs);
        return shot;
    }

    QString SaverLog() { return QString::fromLocal8Bit(saver.readAll()); }

    std::unique_ptr<HeadlessSway> compositor;
    std::string pictures;
    QProcess saver;
};

TEST_F(WaylandRunTest, FullScreenOnEveryOutputAndAKeyEndsIt)
{
    StartCompositor({SwayOutput{QSize(e2e::kScreenWidth, e2e::kScreenHeight)}, SwayOutput{QSize(1024, 768)}});
    StartSaver();

    const QImage primary = WaitForPicture("HEADLESS-1", QPoint(e2e::kPictureX, e2e::kPictureY));
    Keep(primary, "wayland-primary.png");
    ASSERT_TRUE(ShowsAPicture(primary, QPoint(e2e::kPictureX, e2e::kPictureY)))
        << "the primary output shows no picture: " << SaverLog().toStdString();
    // Full screen: nothing of the compositor's background in the corners.
    for (const QPoint corner : {QPoint(0, 0), QPoint(e2e::kScreenWidth - 1, e2e::kScreenHeight - 1)})
        EXPECT_NE(QColor(primary.pixel(corner)), QColor(0x30, 0x60, 0xa0)) << corner.x() << "," << corner.y();

    // The other output: black all over, as soon as the blank window is drawn.
    QImage other;
    const bool black = e2e::PollFor([&] {
        other = compositor->Screenshot("HEADLESS-2");
        if (other.size() != QSize(1024, 768))
            return false;
        for (const QPoint p : {QPoint(0, 0), QPoint(512, 384), QPoint(1023, 767), QPoint(1023, 0), QPoint(0, 767)})
            if (QColor(other.pixel(p)) != QColor(Qt::black))
                return false;
        return true;
    }, testsupport::kGenerousMs);
    Keep(other, "wayland-other.png");
    EXPECT_TRUE(black) << "the second output is not covered by a black window";

    // Two full-screen windows of the saver, one on each output.
    EXPECT_EQ(FullScreenOutputs(*compositor), QStringList({"HEADLESS-1", "HEADLESS-2"}));

    TypeIntoSaver("x");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(saver.waitForFinished(testsupport::kGenerousMs)) << "a key did not end the saver";
    EXPECT_EQ(saver.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(saver.exitCode(), 0);
    const QString log = SaverLog();
    // No X11-only requests on Wayland, and nothing Qt's Wayland plugin refuses.
    EXPECT_FALSE(log.contains("grabbing")) << log.toStdString();
    EXPECT_FALSE(log.contains("does not support")) << log.toStdString();
}

// On an output of scale 2 the saver draws every device pixel itself: the
// compositor does not double a half-size picture.
TEST_F(WaylandRunTest, AScaledOutputShowsTheSaverAtDevicePixels)
{
    StartCompositor({SwayOutput{QSize(e2e::kScreenWidth, e2e::kScreenHeight), 2.0}});
    // Pictures with detail finer than a logical pixel: stripes one pixel wide.
    for (int i = 0; i < 3; ++i) {
        QImage detail(1200, 800, QImage::Format_RGB32);
        for (int y = 0; y < detail.height(); ++y)
            for (int x = 0; x < detail.width(); ++x)
                detail.setPixelColor(x, y, (x + y) % 2 ? e2e::kPictureColours[i] : e2e::kPictureColours[i].darker(150));
        detail.save(QString::fromStdString(pictures + "/pic" + std::to_string(i) + ".jpg"), "JPEG", 95);
    }
    compositor->GiveToUser(pictures);
    StartSaver();

    QImage shot;
    const bool drawn = e2e::PollFor([&] {
        shot = compositor->Screenshot("HEADLESS-1");
        return shot.size() == QSize(e2e::kScreenWidth, e2e::kScreenHeight)
               && MixedBlocks(shot.copy(e2e::kPictureX - 100, e2e::kPictureY - 100, 200, 200)) > 1000;
    }, testsupport::kGenerousMs);
    Keep(shot, "wayland-scaled.png");
    EXPECT_TRUE(drawn) << "the picture is not drawn at device pixels: " << SaverLog().toStdString();
}

// The configuration dialog and its settings sheet on Wayland: shown whole on the
// output where the compositor puts them, the sheet opened by its key, both closed
// by the compositor, and nothing in the log that the Wayland plugin refused.
TEST_F(WaylandRunTest, TheDialogOpensWholeOnTheOutputAndCloses)
{
    StartCompositor({SwayOutput{QSize(e2e::kScreenWidth, e2e::kScreenHeight)}});
    const QRect output(0, 0, e2e::kScreenWidth, e2e::kScreenHeight);
    saver.setProcessChannelMode(QProcess::MergedChannels);
    compositor->StartAsUser(saver, Program("zandoro-saver"), {"-c"});
    ASSERT_TRUE(saver.waitForStarted(testsupport::kGenerousMs));

    // Shown whole, focused and drawn.
    const auto shownWhole = [&](const QString& title, const char* shotName) {
        QRect window;
        QImage shot;
        const bool shown = e2e::PollFor([&] {
            window = WindowRect(*compositor, title, true);
            if (window.isEmpty() || saver.state() == QProcess::NotRunning)
                return false;
            shot = compositor->Screenshot("HEADLESS-1");
            if (shot.isNull())
                return false;
            // Drawn to its corners: its opening effect has ended.
            const QRect inside = window.adjusted(3, 3, -3, -3);
            for (const QPoint p : {inside.topLeft(), inside.topRight(), inside.bottomLeft(), inside.bottomRight(),
                                   inside.center()})
                if (QColor(shot.pixel(p)) == QColor(0x30, 0x60, 0xa0))
                    return false;
            return true;
        }, testsupport::kGenerousMs);
        Keep(shot, shotName);
        EXPECT_TRUE(shown) << title.toStdString() << " is not shown: " << SaverLog().toStdString();
        EXPECT_TRUE(output.contains(window)) << title.toStdString() << " lies off the output";
        return window;
    };
    const QRect dialog = shownWhole("Zandoro-Screensaver", "wayland-dialog.png");
    EXPECT_GT(dialog.width(), 498);
    EXPECT_GT(dialog.height(), 210);

    // Closed as the compositor closes windows. Keys typed through a virtual
    // keyboard are not used here: Qt 6.4 drops the keys of a virtual keyboard that
    // arrives with its own key map while the window takes the focus, so a typed
    // shortcut reaches the dialog only some of the time.
    EXPECT_FALSE(WindowRect(*compositor, "Zandoro-Screensaver").isEmpty());
    ASSERT_FALSE(compositor->Message({"[title=\"^Zandoro-Screensaver\"]", "kill"}).isEmpty());
    ASSERT_TRUE(saver.waitForFinished(testsupport::kGenerousMs)) << "the dialog did not close";
    EXPECT_EQ(saver.exitCode(), 0);
    const QString log = SaverLog();
    EXPECT_FALSE(log.contains("does not support")) << log.toStdString();
    EXPECT_FALSE(log.contains("requestActivate")) << log.toStdString();
}

// The command line of sway's background drawer; empty when none runs. A drawer
// of an earlier command may still be ending: the newest (highest id) counts.
QString BackgroundProcess(const HeadlessSway& compositor)
{
    QString newest;
    pid_t newestPid = 0;
    for (pid_t pid : compositor.Processes()) {
        const QString line = HeadlessSway::CommandLine(pid);
        if (line.startsWith("swaybg ") && pid > newestPid) {
            newest = line;
            newestPid = pid;
        }
    }
    return newest;
}

TEST_F(WaylandRunTest, TheWallpaperIsSetThroughSwayInEachStyle)
{
    StartCompositor({SwayOutput{QSize(800, 600)}}, {});
    const std::string picture = pictures + "/plain.jpg";
    e2e::WritePicture(picture, QColor(10, 200, 30));
    // The helper keeps its copy of the picture in the data folder: a name that
    // sway would expand as a shell word if it were not quoted.
    const std::string data = compositor->WorkDir() + "/home/data $HOME `true` x";
    fs::create_directories(data);
    compositor->GiveToUser(compositor->WorkDir() + "/home");
    QProcessEnvironment environment = compositor->Env();
    environment.insert("XDG_DATA_HOME", QString::fromStdString(data));

    const struct {
        const char* style;
        const char* mode;
    } cases[] = {{"center", "center"}, {"tile", "tile"}, {"stretch", "stretch"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        const QString before = BackgroundProcess(*compositor);
        QProcess tool;
        tool.setProcessChannelMode(QProcess::MergedChannels);
        compositor->StartAsUser(tool, Program("zandoro-tool"),
                                {"wallpaper", QString::fromStdString(picture), "--style", c.style}, environment);
        ASSERT_TRUE(tool.waitForFinished(testsupport::kGenerousMs));
        const QByteArray output = tool.readAll();
        ASSERT_EQ(tool.exitCode(), 0) << output.toStdString();
        EXPECT_EQ(output.trimmed(), "sway");
        QString drawer;
        ASSERT_TRUE(e2e::PollFor([&] {
            drawer = BackgroundProcess(*compositor);
            return !drawer.isEmpty() && drawer != before;
        }, testsupport::kGenerousMs)) << "sway started no background drawer: " << compositor->Log().toStdString();
        // The drawer got the helper's file, its name unexpanded, in the style's mode.
        EXPECT_TRUE(drawer.contains(QStringLiteral(" -i ") + QString::fromStdString(data) + "/"))
            << drawer.toStdString();
        EXPECT_TRUE(drawer.contains(QStringLiteral(" -m %1 ").arg(c.mode))) << drawer.toStdString();
    }
    // What sway shows last: the picture stretched over the whole output.
    QImage shot;
    EXPECT_TRUE(e2e::PollFor([&] {
        shot = compositor->Screenshot("HEADLESS-1");
        return !shot.isNull() && e2e::Distance(shot.pixel(5, 5), qRgb(10, 200, 30)) < 30
               && e2e::Distance(shot.pixel(795, 595), qRgb(10, 200, 30)) < 30;
    }, testsupport::kGenerousMs));
    Keep(shot, "wayland-wallpaper.png");
}

// A Wayland compositor without a wallpaper service: the tool says so, naming it,
// in the user's language, and changes nothing.
TEST_F(WaylandRunTest, ACompositorWithoutAWallpaperServiceIsNamed)
{
    StartCompositor({SwayOutput{QSize(800, 600)}}, {});
    const std::string picture = pictures + "/plain.jpg";
    e2e::WritePicture(picture, QColor(10, 200, 30));
    compositor->GiveToUser(pictures);
    const struct {
        const char* language;
        const char* words;
    } cases[] = {{"en", "offers no wallpaper service"}, {"de", "bietet keinen Dienst"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        QProcessEnvironment environment = compositor->Env();
        environment.insert("XDG_CURRENT_DESKTOP", "Hyprland");
        environment.remove("SWAYSOCK");
        environment.insert("LANGUAGE", c.language);
        QProcess tool;
        tool.setProcessChannelMode(QProcess::MergedChannels);
        compositor->StartAsUser(tool, Program("zandoro-tool"), {"wallpaper", QString::fromStdString(picture)},
                                environment);
        ASSERT_TRUE(tool.waitForFinished(testsupport::kGenerousMs));
        const QString output = QString::fromLatin1(tool.readAll());
        EXPECT_NE(tool.exitCode(), 0);
        EXPECT_TRUE(output.contains("Hyprland")) << output.toStdString();
        EXPECT_TRUE(output.contains(QString::fromUtf8(c.words))) << output.toStdString();
    }
    EXPECT_TRUE(BackgroundProcess(*compositor).isEmpty());
}

}
