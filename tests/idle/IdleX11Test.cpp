// zandoro-idle on Xvfb through the MIT-SCREEN-SAVER extension: the saver after
// the idle time and again after the next idle period, input ending it, a
// full-screen window and a running saver holding it back, the idle minutes
// changed while it runs; and the refusals at start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <signal.h>

#include <QImage>
#include <QProcess>

#include <xcb/xcb.h>

#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "e2e/E2eSupport.h"
#include "e2e/WindowManagerCheck.h"
#include "e2e/XServerRun.h"
#include "idle/WatcherRun.h"
#include "support/TempDir.h"

namespace settings = app::Settings;

namespace {

using e2e::PollFor;
using e2e::RunTool;
using idletest::StandInStarts;
using idletest::WaitForStandInStarts;
using idletest::WatcherEnvironment;
using idletest::WatcherRun;

// One settings minute of the runs: the idle times are a few seconds.
constexpr int kMinuteMs = 1000;

// The real saver's build folder is given to the watcher as the place where zandoro-saver is found.
std::string SaverFolder()
{
    return std::filesystem::path(ZANDORO_SAVER_PROGRAM).parent_path().string();
}

// A window of the test's own that asks the window manager for full screen.
class FullScreenWindow {
public:
    // Opens an X connection of its own to the given display; the window and its properties belong
    // to this connection.
    explicit FullScreenWindow(const QString& display)
        : m_connection(xcb_connect(display.toLatin1().constData(), nullptr))
    {
    }
    // Disconnecting also makes the X server destroy any window this connection still owns.
    ~FullScreenWindow() { xcb_disconnect(m_connection); }
    // Copying is deleted because two copies would disconnect the same connection twice.
    FullScreenWindow(const FullScreenWindow&) = delete;
    FullScreenWindow& operator=(const FullScreenWindow&) = delete;

    void Show()
    {
        // Only the display's first screen is used.
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        m_window = xcb_generate_id(m_connection);
        // The full-screen state is set before the window is mapped, because a window manager reads
        // _NET_WM_STATE when the window is mapped; the 300 by 200 size is only the size before
        // that.
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        const xcb_atom_t fullScreen = Atom("_NET_WM_STATE_FULLSCREEN");
        // Replaces the property with a single 32-bit atom.
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, Atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                            1, &fullScreen);
        // The flush sends the queued requests; until then they wait in the xcb buffer.
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
    }

    // Asks the window manager to activate the window, as a pager would.
    void Activate()
    {
        // Zero-initialised, so the fields that are not set stay zero.
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = m_window;
        message.type = Atom("_NET_ACTIVE_WINDOW");
        // In the EWMH message, source indication 2 marks the request as coming from a pager.
        message.data.data32[0] = 2;
        // EWMH client messages reach the window manager by being sent to the root window with the
        // substructure masks.
        xcb_send_event(m_connection, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(m_connection);
    }

    void Close()
    {
        // Destroying the window ends the full-screen window that holds the saver back.
        xcb_destroy_window(m_connection, m_window);
        xcb_flush(m_connection);
    }

    // True once a window manager announced itself on the root window.
    bool WindowManagerRunning() { return e2e::WindowManagerAnnounced(m_connection); }

    // True once the window manager calls the window active.
    bool Active()
    {
        // Reads one 32-bit item of the root's _NET_ACTIVE_WINDOW property; a missing reply or a
        // short value leaves active as none, so the result is false.
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, m_root, Atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1), nullptr);
        xcb_window_t active = XCB_WINDOW_NONE;
        if (reply && xcb_get_property_value_length(reply) >= 4)
            std::memcpy(&active, xcb_get_property_value(reply), sizeof active);
        // free on a null reply does nothing.
        std::free(reply);
        return active == m_window;
    }

private:
    // only_if_exists is 0, so the atom is created if it does not exist yet; a failed reply gives
    // XCB_ATOM_NONE.
    xcb_atom_t Atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
};

class IdleX11Test : public ::testing::Test {
protected:
    // Skips the test when a tool is missing, then starts Xvfb and resets the idle time to 2
    // minutes; single tests may overwrite it.
    void SetUp() override
    {
        e2e::EnsureCoreApplication("idle_x11_test");
        if (const char* missing = e2e::MissingTool({"Xvfb", "xdotool", "import", "openbox"}))
            GTEST_SKIP() << missing << " is not installed";
        ASSERT_TRUE(server.Start(QSize(e2e::kScreenWidth, e2e::kScreenHeight)));
        app::CSettingsStore::SetProfileName("zandoro-saver");
        app::CSettingsStore::Write(settings::iStartWhenIdleMinutes, 2);
    }

    void TearDown() override
    {
        // Only openbox is stopped here; the server and the folder end with their own members.
        if (windowManager.state() != QProcess::NotRunning) {
            windowManager.terminate();
            windowManager.waitForFinished(e2e::kGenerousMs);
        }
    }

    void StartWindowManager()
    {
        ASSERT_TRUE(e2e::StartOpenbox(windowManager, server.Env()));
    }

    // An image folder of three plain pictures for the real saver, and no reachable server.
    void PrepareRealSaver()
    {
        const std::string pictures = folder.path() + "/ZandoroSaverPix";
        std::filesystem::create_directories(pictures);
        e2e::PrepareFolder(pictures);
        // The real saver reads its pictures from this folder, prepared with three plain pictures.
        app::CSettingsStore::Write(settings::DatabaseFolderPath, pictures);
        app::CSettingsStore::Write(settings::strContentServer, "http://127.0.0.1:9/");
        app::CSettingsStore::Write(settings::strPictureServer, "http://127.0.0.1:9/bss/");
    }

    bool PictureOnScreen()
    {
        const QImage shot = e2e::Screenshot(folder.file("shot.png"), server.Env());
        if (shot.isNull())
            return false;
        // Samples one pixel at the picture point and counts it when it is within a distance of 30
        // of any of the prepared colours, so a near match is enough.
        const QRgb pixel = shot.pixel(e2e::kPictureX, e2e::kPictureY);
        for (const QColor& colour : e2e::kPictureColours)
            if (e2e::Distance(pixel, colour.rgb()) < 30)
                return true;
        return false;
    }

    // Presses Escape until the watcher reports the saver's end number `count`.
    bool EndSaverByKey(WatcherRun& watcher, int count)
    {
        // Escape is pressed again on every poll, so an early press is followed by another. count
        // is cumulative over the run: 1 for the first end, 2 for the second.
        return PollFor(
            [&] {
                RunTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}, server.Env());
                return watcher.Count(QStringLiteral("the saver ended")) >= count;
            },
            e2e::kGenerousMs);
    }

    e2e::PrivateXServer server;
    QProcess windowManager;
    testsupport::TempDir folder;
};

TEST_F(IdleX11Test, StartsTheRealSaverAfterIdleAndAgainAfterAKeyEndedIt)
{
    PrepareRealSaver();
    WatcherRun watcher;
    // One settings minute lasts kMinuteMs, so the 2 minutes from SetUp make 2 s of idle.
    ASSERT_TRUE(watcher.Start(WatcherEnvironment(server.Env(), SaverFolder(), kMinuteMs)));
    ASSERT_TRUE(watcher.WaitForLog(QStringLiteral("through X11 MIT-SCREEN-SAVER"))) << watcher.Log().toStdString();
    ASSERT_TRUE(watcher.WaitForLog(QStringLiteral("started the saver"))) << watcher.Log().toStdString();
    ASSERT_TRUE(PollFor([&] { return PictureOnScreen(); }, e2e::kGenerousMs)) << "no picture on screen";

    ASSERT_TRUE(EndSaverByKey(watcher, 1)) << watcher.Log().toStdString();
    // The key was input: the next idle period starts the saver again.
    ASSERT_TRUE(watcher.WaitForLog(QStringLiteral("started the saver"), 2)) << watcher.Log().toStdString();
    ASSERT_TRUE(EndSaverByKey(watcher, 2)) << watcher.Log().toStdString();
}

TEST_F(IdleX11Test, ASaverStartedOtherwiseIsNotJoinedByASecond)
{
    PrepareRealSaver();
    QProcess saver;
    saver.setProcessEnvironment(server.Env());
    // This saver is started directly, not by the watcher.
    saver.start(QStringLiteral(ZANDORO_SAVER_PROGRAM), {QStringLiteral("-s")});
    ASSERT_TRUE(saver.waitForStarted(e2e::kGenerousMs));

    WatcherRun watcher;
    ASSERT_TRUE(watcher.Start(WatcherEnvironment(server.Env(), SaverFolder(), kMinuteMs)));
    EXPECT_TRUE(watcher.WaitForLog(QStringLiteral("a saver is on screen already"))) << watcher.Log().toStdString();
    // The watcher must see the saver already on screen and start none of its own.
    EXPECT_FALSE(watcher.Log().contains(QStringLiteral("started the saver")));
    saver.terminate();
    EXPECT_TRUE(saver.waitForFinished(e2e::kGenerousMs));
}

TEST_F(IdleX11Test, AFullScreenWindowHoldsTheSaverBackUntilItCloses)
{
    StartWindowManager();
    FullScreenWindow window(server.Display());
    // Shown once the window manager runs, so that it manages the window.
    ASSERT_TRUE(PollFor([&] { return window.WindowManagerRunning(); }, e2e::kGenerousMs)) << "openbox did not start";
    window.Show();
    // Activation is requested again on every poll until the window manager reports the window
    // active; only then does the watcher start.
    ASSERT_TRUE(PollFor(
        [&] {
            window.Activate();
            return window.Active();
        },
        e2e::kGenerousMs))
        << "the window manager never made the window active";

    const std::string log = folder.file("starts.log");
    idletest::WriteStandInSaver(folder.file("bin"), log);
    // One minute is 1 s here, and waiting for the second "holds back" shows that the watcher keeps
    // checking while the window stays, rather than stopping after the first hold.
    app::CSettingsStore::Write(settings::iStartWhenIdleMinutes, 1);
    WatcherRun watcher;
    ASSERT_TRUE(watcher.Start(WatcherEnvironment(server.Env(), folder.file("bin"), kMinuteMs)));
    ASSERT_TRUE(watcher.WaitForLog(QStringLiteral("an inhibitor holds the saver back"), 2)) << watcher.Log().toStdString();
    EXPECT_TRUE(StandInStarts(log).empty());

    window.Close();
    // After the window closes, the next idle check has nothing holding it back.
    ASSERT_TRUE(watcher.WaitForLog(QStringLiteral("started the saver"))) << watcher.Log().toStdString();
    const std::vector<qint64> first = WaitForStandInStarts(log, 1);
    ASSERT_EQ(first.size(), 1u);
    kill(static_cast<pid_t>(first.front()), SIGTERM);
    EXPECT_TRUE(watcher.WaitForLog(QStringLiteral("the saver ended")));
}

// The settings file is replaced, not rewritten; each new value is read at once,
// clamped to the setting's range.
TEST_F(IdleX11Test, NoticesChangedIdleMinutesWithoutARestart)
{
    const std::string log = folder.file("starts.log");
    idletest::WriteStandInSaver(folder.file("bin"), log);
    app::CSettingsStore::Write(settings::iStartWhenIdleMinutes, 120);
    WatcherRun watcher;
    ASSERT_TRUE(watcher.Start(WatcherEnvironment(server.Env(), folder.file("bin"), kMinuteMs)));
    // 120 minutes at 1000 ms each are logged as 120 s, which keeps the saver from starting before
    // the changes.
    ASSERT_TRUE(watcher.WaitForLog(QStringLiteral("starts after 120 s"))) << watcher.Log().toStdString();

    const struct {
        int written;
        const char* logged;
    } changes[] = {{0, "the idle time is now 1 s"}, {500, "the idle time is now 120 s"}, {2, "the idle time is now 2 s"}};
    for (const auto& change : changes) {
        SCOPED_TRACE(change.written);
        app::CSettingsStore::Write(settings::iStartWhenIdleMinutes, change.written);
        ASSERT_TRUE(watcher.WaitForLog(QString::fromLatin1(change.logged))) << watcher.Log().toStdString();
    }
    // The last value, 2 s, lets the saver start.
    ASSERT_TRUE(watcher.WaitForLog(QStringLiteral("started the saver"))) << watcher.Log().toStdString();
    const std::vector<qint64> started = WaitForStandInStarts(log, 1);
    // Every start found is ended, and the wait is for the same number of ends, so the check holds
    // however many starts happened.
    for (const qint64 pid : started)
        kill(static_cast<pid_t>(pid), SIGTERM);
    EXPECT_TRUE(watcher.WaitForLog(QStringLiteral("the saver ended"), static_cast<int>(started.size())));
}

TEST_F(IdleX11Test, ASecondWatcherIsRefused)
{
    const std::string log = folder.file("starts.log");
    idletest::WriteStandInSaver(folder.file("bin"), log);
    app::CSettingsStore::Write(settings::iStartWhenIdleMinutes, 120);
    // Both watchers get the same environment, so they watch the same display and settings.
    const QProcessEnvironment env = WatcherEnvironment(server.Env(), folder.file("bin"), kMinuteMs);
    WatcherRun first;
    ASSERT_TRUE(first.Start(env));
    // The second watcher starts only after the first logs "watching", so the first one holds the
    // lock.
    ASSERT_TRUE(first.WaitForLog(QStringLiteral("watching")));
    WatcherRun second;
    ASSERT_TRUE(second.Start(env));
    // The expected exit code for a refused second watcher is 4, and its message must name the
    // first watcher's pid.
    EXPECT_EQ(second.WaitForExit(), 4);
    EXPECT_TRUE(second.Log().contains(QStringLiteral("another zandoro-idle runs already (process %1)").arg(first.Pid())))
        << second.Log().toStdString();
}

}
