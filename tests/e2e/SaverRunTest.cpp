// Runs zandoro-saver -s on a prepared image folder under Xvfb, looks at the
// screen, moves the mouse and checks how the program ended.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <xcb/xcb.h>

#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "e2e/E2eSupport.h"
#include "e2e/SaverPictures.h"
#include "image/PLAnyBmp.h"
#include "image/PLAnyPicDecoder.h"
#include "XServerRun.h"
#include "WindowManagerCheck.h"
#include "support/ContentServer.h"
#include "support/StopProcess.h"
#include "support/TempDir.h"

namespace settings = app::Settings;

namespace {

using e2e::Distance;
using e2e::RunTool;

using e2e::PollFor;

constexpr int kWidth = e2e::kScreenWidth;
constexpr int kHeight = e2e::kScreenHeight;

// A client of the test's own on the X server: a window that holds the focus,
// and probes whether another client holds the keyboard or the pointer.
class XClient {
public:
    explicit XClient(const QString& display) : m_connection(xcb_connect(display.toLatin1().constData(), nullptr)) {}
    ~XClient() { xcb_disconnect(m_connection); }
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool Ready() const { return !xcb_connection_has_error(m_connection); }

    xcb_window_t Root() const { return xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root; }

    // True once a window manager announced itself on the root window.
    bool WindowManagerRunning() { return e2e::WindowManagerAnnounced(m_connection); }

    // Maps a window and gives it the input focus once it is viewable.
    bool MapFocusedWindow()
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 50, 50, 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
        // A window manager that is still starting may drop a map request: ask again.
        return PollFor(
            [this] {
                if (Viewable())
                    return Focus();
                xcb_map_window(m_connection, m_window);
                xcb_flush(m_connection);
                return false;
            },
            e2e::kGenerousMs);
    }

    // Whether another client holds the keyboard and the pointer: our own grab
    // attempts are refused as already grabbed. A grab that succeeds is given back.
    bool KeyboardHeldElsewhere()
    {
        xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(
            m_connection,
            xcb_grab_keyboard(m_connection, 0, Root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr);
        const bool held = reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
        if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS)
            xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
        std::free(reply);
        xcb_flush(m_connection);
        return held;
    }
    bool PointerHeldElsewhere()
    {
        xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(
            m_connection,
            xcb_grab_pointer(m_connection, 0, Root(), 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                             XCB_NONE, XCB_CURRENT_TIME),
            nullptr);
        const bool held = reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
        if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS)
            xcb_ungrab_pointer(m_connection, XCB_CURRENT_TIME);
        std::free(reply);
        xcb_flush(m_connection);
        return held;
    }

private:
    bool Viewable()
    {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, m_window), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return viewable;
    }
    bool Focus()
    {
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, m_window, XCB_CURRENT_TIME);
        xcb_get_input_focus_reply_t* focus =
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
        const bool ours = focus && focus->focus == m_window;
        std::free(focus);
        return ours;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_window = 0;
};

class SaverRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        e2e::EnsureCoreApplication("saver_e2e_test");
        if (const char* missing = e2e::MissingTool({"Xvfb", "xdotool", "import"}))
            GTEST_SKIP() << missing << " is not installed";
        StartXvfb();
    }

    void TearDown() override
    {
        for (QProcess* process : {&saver, &windowManager})
            testsupport::StopProcess(*process);
    }

    void StartXvfb()
    {
        ASSERT_TRUE(xserver.Start(QSize(kWidth, kHeight))) << "Xvfb gave no display number";
        display = xserver.Display();
        env = xserver.Env();
    }

    // Starts openbox and waits until it announced itself on the display; skips the
    // test when openbox is not installed. The caller returns on IsSkipped() or
    // HasFatalFailure().
    void StartWindowManager(XClient& client)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
            GTEST_SKIP() << "openbox is not installed";
        ASSERT_TRUE(client.Ready());
        ASSERT_TRUE(e2e::StartOpenbox(windowManager, env));
        ASSERT_TRUE(PollFor([&] { return client.WindowManagerRunning(); }, e2e::kGenerousMs)) << "openbox did not start";
    }

    // The first movement is where the mouse is; the next one ends the saver.
    void MoveTheMouse()
    {
        EXPECT_TRUE(RunTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("100"), QStringLiteral("100")}, env));
        QThread::msleep(300);
        EXPECT_TRUE(RunTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("400"), QStringLiteral("300")}, env));
    }

    QImage Screenshot()
    {
        QImage shot = e2e::Screenshot(folder.file("screen.png"), env);
        EXPECT_FALSE(shot.isNull());
        return shot;
    }

    // Takes screenshots until the picture box shows `colour`; the last one.
    QImage WaitForPicture(QColor colour)
    {
        QImage shot;
        PollFor([&] {
            shot = Screenshot();
            return !shot.isNull() && Distance(shot.pixel(600, 420), colour.rgb()) < 30;
        }, e2e::kGenerousMs);
        return shot;
    }

    testsupport::TempDir folder;
    e2e::PrivateXServer xserver;
    QProcess windowManager;
    QProcess saver;
    QString display;
    QProcessEnvironment env;
};

}

TEST_F(SaverRunTest, ShowsThePictureInTheArtworkAndEndsOnMouseMovement)
{
    const std::string pictures = e2e::PrepareSaverPictures(folder.path());
    app::CSettingsStore::Write(settings::bCheckRandomOrder, 0);
    app::CSettingsStore::Write(settings::iDownloadImagesMax, 2);

    saver.setProcessEnvironment(env);
    saver.start(QStringLiteral(ZANDORO_SAVER_PROGRAM), {QStringLiteral("-s")});
    ASSERT_TRUE(saver.waitForStarted(e2e::kGenerousMs));

    // The start prunes the catalogue to its two newest pictures and shows the
    // second of them (blue); 250 ms later the start-up timer wraps to the first
    // (green).
    const QImage shot = WaitForPicture(QColor(40, 200, 40));
    ASSERT_FALSE(shot.isNull());
    ASSERT_EQ(shot.size(), QSize(kWidth, kHeight));
    EXPECT_LT(Distance(shot.pixel(600, 420), qRgb(40, 200, 40)), 30);

    // Outside the picture box the screen is the artwork, pixel for pixel.
    PLAnyPicDecoder decoder;
    PLAnyBmp artwork;
    decoder.DecodeFromResource(110, artwork, 32);
    for (const QPoint p : {QPoint(1400, 120), QPoint(20, 20), QPoint(1300, 400), QPoint(400, 1100)}) {
        SCOPED_TRACE(p.x());
        const uint8_t* px = artwork.GetRows()[p.y()] + p.x() * 4;
        EXPECT_LE(Distance(shot.pixel(p), qRgb(px[2], px[1], px[0])), 6);
    }
    EXPECT_EQ(saver.state(), QProcess::Running);

    MoveTheMouse();
    ASSERT_TRUE(saver.waitForFinished(e2e::kGenerousMs));
    EXPECT_EQ(saver.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(saver.exitCode(), 0);

    EXPECT_EQ(app::CSettingsStore::ReadInt(settings::iIdexOfNextFile), 0);
    EXPECT_EQ(app::CSettingsStore::ReadString(settings::DatabaseFolderPath), pictures);
    const std::string catalogue = testsupport::ReadFile(pictures + "/pic_info.xml");
    EXPECT_EQ(catalogue.find("pic0.jpg"), std::string::npos);
    EXPECT_NE(catalogue.find("pic2.jpg"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(pictures + "/pic0.jpg"));
}

// Under a reparenting window manager the saver's window becomes viewable some
// time after it was shown. The saver still takes the keyboard and the pointer,
// so a key ends it although another window had the focus when it started.
TEST_F(SaverRunTest, GrabsKeyboardAndPointerUnderAWindowManager)
{
    XClient client(display);
    StartWindowManager(client);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(client.MapFocusedWindow());

    const std::string pictures = e2e::PrepareSaverPictures(folder.path());

    saver.setProcessEnvironment(env);
    saver.start(QStringLiteral(ZANDORO_SAVER_PROGRAM), {QStringLiteral("-s")});
    ASSERT_TRUE(saver.waitForStarted(e2e::kGenerousMs));
    // The two grabs are separate requests: the pointer may be taken a moment
    // after the keyboard.
    EXPECT_TRUE(PollFor([&] { return client.KeyboardHeldElsewhere(); }, e2e::kGenerousMs)) << "the keyboard is not grabbed";
    EXPECT_TRUE(PollFor([&] { return client.PointerHeldElsewhere(); }, e2e::kGenerousMs)) << "the pointer is not grabbed";
    ASSERT_EQ(saver.state(), QProcess::Running);

    EXPECT_TRUE(RunTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}, env));
    ASSERT_TRUE(saver.waitForFinished(e2e::kGenerousMs));
    EXPECT_EQ(saver.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(saver.exitCode(), 0);
}

namespace {

// Pixels brighter than the dark panel strip inside `area`: drawn text.
int BrightPixels(const QImage& shot, QRect area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += qGray(shot.pixel(x, y)) > 180;
    return count;
}

}

// Against the reference content server: the panels fill with the feed's news and
// weather, and the offered pictures are stored and catalogued.
TEST_F(SaverRunTest, ShowsNewsAndWeatherAndStoresTheOfferedPictures)
{
    const std::string pictures = folder.path() + "/ZandoroSaverPix";
    std::filesystem::create_directories(pictures);
    e2e::PrepareFolder(pictures);
    testsupport::TempDir content;
    std::filesystem::create_directories(content.file("bss/2026"));
    e2e::WritePicture(content.file("bss/2026/red.jpg"), QColor(230, 30, 30));
    e2e::WritePicture(content.file("bss/2026/white.jpg"), QColor(240, 240, 240));
    testsupport::WriteFile(content.file("list.xml"),
                           "<L><ENTRY txt=\"Offered\"><D dir=\"2026\"><JPG n=\"red.jpg\" ft=\"900\"/>"
                           "<JPG n=\"white.jpg\" ft=\"800\"/></D></ENTRY></L>");
    testsupport::WriteFile(
        content.file("news-en.xml"),
        "<FEED><INFORMER>"
        "<N><DATE>13.12.</DATE><HTM1>Winter testing opens in the desert</HTM1><HTM2>Nine teams took to the track at "
        "first light.</HTM2><URL1>http://news.example/1</URL1></N>"
        "<N><DATE>12.12.</DATE><HTM1>Rookie signs for two seasons</HTM1><HTM2>His first outing is planned for the "
        "second test week.</HTM2><URL1>http://news.example/2</URL1></N>"
        "</INFORMER><WEATHER><S id=\"EDDN\">Circuit park<TEMP>8 C</TEMP><HUMI>71 %</HUMI><WIND>W</WIND>"
        "<WINDSPEED>12 km/h</WINDSPEED></S></WEATHER></FEED>");
    testsupport::ContentServer server(content.path());
    app::CSettingsStore::SetProfileName("zandoro-saver");
    server.ConfigureSettings();
    app::CSettingsStore::Write(settings::DatabaseFolderPath, pictures);
    app::CSettingsStore::Write(settings::iDisplayPeriod, 5);

    saver.setProcessEnvironment(env);
    saver.start(QStringLiteral(ZANDORO_SAVER_PROGRAM), {QStringLiteral("-s")});
    ASSERT_TRUE(saver.waitForStarted(e2e::kGenerousMs));

    // The panels fade in and out at random moments: look until both show text.
    const QRect newsText(60, 990, 800, 190);
    const QRect weatherText(930, 990, 630, 190);
    QImage shot;
    EXPECT_TRUE(PollFor([&] {
        shot = Screenshot();
        return !shot.isNull() && BrightPixels(shot, newsText) > 300 && BrightPixels(shot, weatherText) > 300;
    }, e2e::kGenerousMs));
    if (const char* keep = std::getenv("ZANDORO_E2E_SCREENSHOT"))
        shot.save(QString::fromLocal8Bit(keep));

    // A picture is renamed into the folder before it is catalogued: wait for the
    // catalogue to name the last one, not for its file.
    const std::string catalogue = pictures + "/pic_info.xml";
    const std::string lastAddress = server.BaseUrl() + "/bss/2026/white.jpg";
    EXPECT_TRUE(PollFor([&] { return testsupport::ReadFile(catalogue).find(lastAddress) != std::string::npos; },
                        e2e::kGenerousMs));
    EXPECT_TRUE(std::filesystem::exists(pictures + "/2026_red.jpg"));
    EXPECT_TRUE(std::filesystem::exists(pictures + "/2026_white.jpg"));

    MoveTheMouse();
    ASSERT_TRUE(saver.waitForFinished(e2e::kGenerousMs));
    EXPECT_EQ(saver.exitCode(), 0);
}

// With the automatic wallpaper change on and a desktop that cannot be reached
// (Plasma without a session bus), the failure goes to the message line and no box
// waits over the saver, which holds the grabs: a key ends the saver, and so does
// SIGTERM. The change's stamp is renewed, so the next start does not fail again.
TEST_F(SaverRunTest, AWallpaperFailureLeavesKeysAndSigtermEndingTheSaver)
{
    XClient client(display);
    StartWindowManager(client);
    if (IsSkipped() || HasFatalFailure())
        return;

    const std::string pictures = e2e::PrepareSaverPictures(folder.path());
    app::CSettingsStore::Write(settings::bAutoCycleWallpaper, 1);
    QProcessEnvironment unreachable = env;
    unreachable.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
    unreachable.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + QString::fromStdString(folder.file("no-bus")));
    saver.setProcessEnvironment(unreachable);

    struct Ending {
        const char* name;
        std::function<void()> end;
    };
    const Ending endings[] = {
        {"a key", [&] { EXPECT_TRUE(RunTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}, env)); }},
        {"SIGTERM", [&] { saver.terminate(); }},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        app::CSettingsStore::Write(settings::WallpaperLastUpdate, app::kLongAgo);
        saver.start(QStringLiteral(ZANDORO_SAVER_PROGRAM), {QStringLiteral("-s")});
        ASSERT_TRUE(saver.waitForStarted(e2e::kGenerousMs));
        ASSERT_TRUE(PollFor([&] { return client.KeyboardHeldElsewhere(); }, e2e::kGenerousMs)) << "the keyboard is not grabbed";
        // The attempt has ended when its stamp is renewed.
        ASSERT_TRUE(PollFor([] { return app::CSettingsStore::ReadString(settings::WallpaperLastUpdate) != app::kLongAgo; },
                            e2e::kGenerousMs));
        // The message line in the ticker box carries the failure in light text (a
        // screenshot or two later: the line is drawn in the same turn as the stamp).
        int bright = 0;
        for (int shot = 0; shot < 3 && bright <= 50; ++shot)
            bright = BrightPixels(Screenshot(), QRect(QPoint(1213, 763), QPoint(1566, 792)));
        EXPECT_GT(bright, 50) << "no text on the message line";
        ASSERT_EQ(saver.state(), QProcess::Running);
        ending.end();
        ASSERT_TRUE(saver.waitForFinished(e2e::kGenerousMs)) << "the saver did not end";
        EXPECT_EQ(saver.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(saver.exitCode(), 0);
    }
    app::CSettingsStore::Write(settings::bAutoCycleWallpaper, 0);
}
