/*
 * Runs the saver on three offscreen screens, the primary 1024 x 768 and two more to its right, to
 * test what it shows on the other monitors and how input there ends it. MultiScreenTest creates
 * the saver in SetUp with one picture and the default settings, and checks the black windows it
 * puts on the other screens. OtherMonitorsTest leaves creation to Start, so each test first writes
 * the other-monitors setting and the number of pictures. Both hold the saver in a QPointer that
 * becomes null once the saver deletes itself; that is how the tests wait for it to end, and
 * TearDown then deletes nothing.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>

#include <functional>
#include <string>
#include <vector>

#include <QKeyEvent>

#include "app/AppContext.h"
#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "database/CPictureSequence.h"
#include "saver/CMonitorSlideshowWnd.h"
#include "saver/CSaverMultiMonitorWnd.h"
#include "saver/CSaverWnd.h"
#include "saver/CSlideshowPainter.h"
#include "saver/CZandoroPV.h"
#include "support/TempDir.h"
#include "SaverFixtures.h"
#include "support/TestApplication.h"

using saver::CMonitorSlideshowWnd;
using saver::CSaverWnd;
namespace settings = app::Settings;

namespace {

// Qt's offscreen platform with three screens side by side.
// Set before the application exists, so this program has its own process.
void UseThreeScreens()
{
    // Static, so the configuration file lives as long as the process.
    static testsupport::TempDir config;
    const std::string file = config.file("screens.json");
    testsupport::WriteFile(file, R"({"screens": [
        {"name": "main", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "dpr": 1},
        {"name": "left", "x": 1024, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "dpr": 1},
        {"name": "right", "x": 2048, "y": 0, "width": 1280, "height": 1024, "logicalDpi": 96, "dpr": 1}
    ]})");
    // The configfile option passes the file's path to Qt's offscreen platform.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray::fromStdString(file));
    testsupport::Application();
}

// Makes `window` the application's active window (nullptr: none of them).
void Activate(QWidget* window)
{
    QApplication::setActiveWindow(window);
}

void SendMove(QWidget* w, QPoint pos)
{
    // The global position is mapped from the widget's own coordinates, so the same local point on
    // different windows gives different global points.
    QMouseEvent event(QEvent::MouseMove, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

class MultiScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseThreeScreens();
        app::AppContext::SetDatabaseFolderPath(folder.path());
        testsupport::WritePictureFolder(folder.path(), 1);
        created = CSaverWnd::CreateSaverWindow();
        // The QPointer tracks the same window so a test can see it being destroyed; the raw
        // pointer is only for direct use while it exists.
        saverWnd = created;
    }
    // Deleting a null QPointer's data does nothing, so a saver that already ended itself is not
    // deleted twice.
    void TearDown() override { delete saverWnd.data(); }

    testsupport::TempDir folder;
    testsupport::RecordingServices services;
    CSaverWnd* created = nullptr;   // valid until the saver ends itself
    QPointer<CSaverWnd> saverWnd;
};

// The other monitors as the user chose them: each test starts the saver after
// its settings.
class OtherMonitorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseThreeScreens();
        testsupport::ResetDisplaySettings();
        app::AppContext::SetDatabaseFolderPath(folder.path());
    }
    void TearDown() override
    {
        delete saverWnd.data();
        testsupport::ResetDisplaySettings();
    }
    // The setting and pictures are written before the window is created, and a test that calls
    // this again in a loop must end or delete the previous saver first.
    CSaverWnd& Start(int otherMonitors, int pictures)
    {
        app::CSettingsStore::Write(settings::iOtherMonitors, otherMonitors);
        testsupport::WritePictureFolder(folder.path(), pictures);
        saverWnd = CSaverWnd::CreateSaverWindow();
        return *saverWnd;
    }
    // The pictures on the three monitors, the saver window's first.
    static std::vector<std::string> Shown(CSaverWnd& w)
    {
        // Index 0 is the saver window; the monitor views follow in their own order.
        std::vector<std::string> paths{w.State()->CurrentPicturePath()};
        for (std::size_t i = 0; i < w.MonitorViewCount(); ++i)
            paths.push_back(w.MonitorView(i)->State()->CurrentPicturePath());
        return paths;
    }

    testsupport::TempDir folder;
    testsupport::RecordingServices services;
    QPointer<CSaverWnd> saverWnd;
};

}


TEST_F(MultiScreenTest, BlankWindowsCoverEveryOtherScreen)
{
    // Everything below relies on the three screens from UseThreeScreens.
    ASSERT_EQ(QGuiApplication::screens().size(), 3);
    ASSERT_NE(created, nullptr);
    CSaverWnd& w = *created;
    QScreen* primary = QGuiApplication::primaryScreen();
    EXPECT_EQ(w.geometry(), primary->geometry());
    ASSERT_EQ(w.BlankWindowCount(), 2u);
    std::vector<QRect> others;
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            others.push_back(screen->geometry());
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        QWidget& blank = *w.BlankWindow(i);
        // others lists the screens in screens() order with the primary left out, which matches the
        // blank windows' order.
        EXPECT_EQ(blank.geometry(), others[i]);
        EXPECT_TRUE(blank.isVisible());
        EXPECT_EQ(blank.cursor().shape(), Qt::BlankCursor);
        EXPECT_TRUE(blank.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // A normal window full screen on its own monitor, not a tool window a
        // window manager may keep below its panels.
        EXPECT_EQ(blank.windowType(), Qt::Window);
        EXPECT_TRUE(blank.windowState().testFlag(Qt::WindowFullScreen));
        // Assumes the primary is the first entry of screens(), so blank window i sits on screen i
        // + 1.
        EXPECT_EQ(blank.screen(), QGuiApplication::screens().at(static_cast<int>(i) + 1));
        // Blank windows are black.
        const QImage shot = blank.grab().toImage();
        // The centre pixel's colour must be black, ignoring alpha.
        EXPECT_EQ(shot.pixel(shot.width() / 2, shot.height() / 2) & 0xFFFFFF, 0u);
    }
}

TEST_F(MultiScreenTest, InputOnABlankWindowEndsTheSaver)
{
    ASSERT_NE(created, nullptr);
    CSaverWnd& w = *created;
    ASSERT_EQ(w.BlankWindowCount(), 2u);
    // The saver stored its first position; the blank window reports its own
    // coordinates, which differ.
    SendMove(&w, {100, 100});
    EXPECT_FALSE(w.ClosePosted());
    SendMove(w.BlankWindow(1), {100, 101});
    EXPECT_TRUE(w.ClosePosted());
    // The saver deletes itself later, so the test lets events run until the QPointer is null.
    testsupport::SpinUntil([this] { return saverWnd.isNull(); });
    EXPECT_TRUE(saverWnd.isNull());
}

TEST_F(MultiScreenTest, AClickOnABlankWindowEndsTheSaver)
{
    ASSERT_NE(created, nullptr);
    ASSERT_EQ(created->BlankWindowCount(), 2u);
    QWidget* blank = created->BlankWindow(0);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), blank->mapToGlobal(QPointF(3, 3)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(blank, &press);
    testsupport::SpinUntil([this] { return saverWnd.isNull(); });
    EXPECT_TRUE(saverWnd.isNull());
}

TEST_F(OtherMonitorsTest, EachMonitorShowsItsOwnSlideshowNeverANeighboursPicture)
{
    for (const int randomOrder : {0, 1}) {
        SCOPED_TRACE(randomOrder ? "random order" : "catalogue order");
        app::CSettingsStore::Write(settings::bCheckRandomOrder, randomOrder);
        // Four pictures for three monitors, so each round can give every monitor a picture no
        // other monitor shows.
        CSaverWnd& w = Start(CSaverWnd::kOtherMonitorsOwnSlideshow, 4);
        EXPECT_EQ(w.BlankWindowCount(), 0u);
        ASSERT_EQ(w.MonitorViewCount(), 2u);
        // The saver window stays the current view even though the monitor views are also slideshow
        // windows.
        EXPECT_EQ(saver::CSlideshowWnd::GetCurrentView(), &w);
        for (std::size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            CMonitorSlideshowWnd& view = *w.MonitorView(i);
            QScreen* screen = QGuiApplication::screens().at(static_cast<int>(i) + 1);
            EXPECT_EQ(view.screen(), screen);
            EXPECT_EQ(view.geometry(), screen->geometry());
            EXPECT_TRUE(view.isVisible());
            EXPECT_TRUE(view.windowState().testFlag(Qt::WindowFullScreen));
            EXPECT_TRUE(view.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            EXPECT_EQ(view.cursor().shape(), Qt::BlankCursor);
            // No panels, no ticker box: those are the primary monitor's.
            EXPECT_FALSE(view.Painter()->Panels().PanelsBuilt());
            EXPECT_TRUE(view.Painter()->TickerBoxPicture().isNull());
        }
        // The monitor of the saver window's size shares its background's pixels.
        EXPECT_EQ(w.MonitorView(0)->Painter()->Background().cacheKey(), w.Painter()->Background().cacheKey());
        EXPECT_NE(w.MonitorView(1)->Painter()->Background().cacheKey(), w.Painter()->Background().cacheKey());

        // The startup timer is fired by hand so the slideshow starts without waiting.
        w.OnTimer(CSaverWnd::kTimerStartup);
        for (int round = 0; round < 12; ++round) {
            SCOPED_TRACE(round);
            const std::vector<std::string> shown = Shown(w);
            for (std::size_t a = 0; a < shown.size(); ++a) {
                EXPECT_FALSE(shown[a].empty());
                for (std::size_t b = a + 1; b < shown.size(); ++b)
                    EXPECT_NE(shown[a], shown[b]);
            }
            w.ChangePicture();
            // In catalogue order every monitor visibly moves on with the saver window.
            const std::vector<std::string> after = Shown(w);
            // With randomOrder set the condition fails at once, so the check runs only in
            // catalogue order.
            for (std::size_t m = 0; m < after.size() && randomOrder == 0; ++m)
                EXPECT_NE(after[m], shown[m]);
        }
        // Each monitor's window shows its picture: the picture box is no longer
        // the bare artwork.
        for (std::size_t i = 0; i < 2; ++i) {
            CMonitorSlideshowWnd& view = *w.MonitorView(i);
            const QRect box = view.Layout().pictureInnerRect.toQRect();
            // Compares only the inner picture box, where the picture replaces the bare background.
            EXPECT_NE(view.Screen().copy(box), view.Painter()->Background().copy(box));
        }
        // Only the saver window's index is stored for the next run.
        const int index = w.State()->Sequence().GetIndex();
        delete saverWnd.data();
        // Comparing against the saver window's index shows that the monitor views' own positions
        // were not stored.
        EXPECT_EQ(app::CSettingsStore::ReadInt(settings::iIdexOfNextFile), index);
    }
}

TEST_F(OtherMonitorsTest, EveryMonitorShowsTheSamePicture)
{
    // Descriptions are turned on so the check below can compare a non-empty description.
    app::CSettingsStore::Write(settings::bCheckDescription, 1);
    CSaverWnd& w = Start(CSaverWnd::kOtherMonitorsSamePicture, 3);
    ASSERT_EQ(w.MonitorViewCount(), 2u);
    EXPECT_EQ(w.BlankWindowCount(), 0u);
    w.OnTimer(CSaverWnd::kTimerStartup);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const std::vector<std::string> shown = Shown(w);
        EXPECT_EQ(shown[1], shown[0]);
        EXPECT_EQ(shown[2], shown[0]);
        // On the monitor of the saver window's size the picture area is pixel for
        // pixel the saver window's, description included.
        EXPECT_FALSE(w.Painter()->Description().empty());
        EXPECT_EQ(w.MonitorView(0)->Painter()->Description(), w.Painter()->Description());
        const QRect box = w.Layout().pictureRect.toQRect();
        // Compares the picture area only, since the rest of the screen differs between the saver
        // window and a monitor view.
        EXPECT_EQ(w.MonitorView(0)->Screen().copy(box), w.Screen().copy(box));
        w.ChangePicture();
    }
}

TEST_F(OtherMonitorsTest, OnePictureForThreeMonitorsShowsEverywhere)
{
    CSaverWnd& w = Start(CSaverWnd::kOtherMonitorsOwnSlideshow, 1);
    w.OnTimer(CSaverWnd::kTimerStartup);
    w.ChangePicture();
    const std::vector<std::string> shown = Shown(w);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_FALSE(shown[0].empty());
    // With one picture the different-picture rule cannot hold, so every monitor shows the same
    // one.
    EXPECT_EQ(shown[1], shown[0]);
    EXPECT_EQ(shown[2], shown[0]);
}

TEST_F(OtherMonitorsTest, InputOnAMonitorsSlideshowEndsTheSaver)
{
    struct Case {
        const char* name;
        // Each case sends one kind of input to the window it is given.
        std::function<void(QWidget*)> send;
    };
    const Case cases[] = {
        {"mouse move", [](QWidget* view) { SendMove(view, {40, 41}); }},
        {"click",
         [](QWidget* view) {
             QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), view->mapToGlobal(QPointF(3, 3)),
                               Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(view, &press);
         }},
        {"key",
         [](QWidget* view) {
             QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
             QCoreApplication::sendEvent(view, &key);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts a new saver; the previous one ended itself when the last case finished.
        CSaverWnd& w = Start(CSaverWnd::kOtherMonitorsOwnSlideshow, 3);
        ASSERT_EQ(w.MonitorViewCount(), 2u);
        SendMove(&w, {100, 100}); // the first position is only stored
        // Monitor view 1 is on the right screen, not on the one the saver window covers.
        c.send(w.MonitorView(1));
        EXPECT_TRUE(w.ClosePosted());
        testsupport::SpinUntil([this] { return saverWnd.isNull(); });
        EXPECT_TRUE(saverWnd.isNull());
    }
}

// The activation moving to another monitor's window is no loss of activation;
// that window losing it to the outside is.
TEST_F(OtherMonitorsTest, ActivationMovingToAnotherMonitorKeepsTheSaver)
{
    for (const int otherMonitors : {CSaverWnd::kOtherMonitorsBlack, CSaverWnd::kOtherMonitorsOwnSlideshow}) {
        SCOPED_TRACE(otherMonitors);
        CSaverWnd& w = Start(otherMonitors, 3);
        // The cast gives both branches of the conditional the same type, QWidget*.
        QWidget* other = otherMonitors == CSaverWnd::kOtherMonitorsBlack ? static_cast<QWidget*>(w.BlankWindow(1))
                                                                         : w.MonitorView(1);
        Activate(&w);
        ASSERT_TRUE(w.isActiveWindow());
        Activate(other);
        // The verdict is a queued call: let it run.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        // Activation moved from the saver window to another of its own windows, so no close may be
        // posted.
        EXPECT_FALSE(w.ClosePosted());
        // Taking activation away from every window counts as a loss, which ends the saver and also
        // clears the way for the next Start.
        Activate(nullptr);
        testsupport::SpinUntil([this] { return saverWnd.isNull(); });
        EXPECT_TRUE(saverWnd.isNull());
    }
}
