/*
 * Tests the saver window on its own, without servers: which inputs end it, the order of steps at
 * its end, wallpaper failures, window setup and the timers that start updates and reload the
 * catalogue. SetUp gives a temp folder with three pictures in fixed order, so the stored indexes
 * can be predicted. TearDown deletes any window still alive, installs an empty termination handler
 * and restores the download limit. Tests that end the saver post a close, then spin the event loop
 * until the window has deleted itself and nulled saverWnd.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include "app/AppContext.h"
#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "platform/CAppServices.h"
#include "platform/MessageBox.h"
#include "saver/CSaverWnd.h"
#include "saver/CTerminationSignals.h"
#include "saver/CZandoroPV.h"
#include "support/TempDir.h"
#include "SaverFixtures.h"
#include "support/TestApplication.h"
#include "UrlRecorder.h"

using saver::CSaverWnd;
namespace settings = app::Settings;

namespace {

// Mouse move with no button, at pos in widget coordinates.
void SendMove(QWidget* w, QPoint pos)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

// A press at (5,5) with only the given button down. The button and the button state both carry it.
void SendPress(QWidget* w, Qt::MouseButton button)
{
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), button,
                      button, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

// A key press only, with no release; the saver's reactions checked here all follow from the press.
void SendKey(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(w, &event);
}

class SaverWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::Application();
        testsupport::ResetDisplaySettings();
        app::AppContext::SetDatabaseFolderPath(folder.path());
        paths = testsupport::WritePictureFolder(folder.path(), 3);
        // Sequential order, so the tests know which picture comes next.
        app::CSettingsStore::Write(settings::bCheckRandomOrder, 0);
    }
    void TearDown() override
    {
        delete saverWnd.data();
        // An empty handler, so a signal raised after this test reaches no saver.
        saver::CTerminationSignals::Install({});
        testsupport::ResetDisplaySettings();
        // Restores the default, because the pruning and hide tests lower the limit.
        app::CSettingsStore::Write(settings::iDownloadImagesMax, settings::iDownloadImagesMax.intDefault());
    }

    // Builds a shown 800x600 saver. Each test drives its input and timers by hand.
    CSaverWnd* MakeSaver()
    {
        saverWnd = new CSaverWnd();
        saverWnd->resize(800, 600);
        saverWnd->show();
        saverWnd->Create();
        return saverWnd;
    }

    testsupport::TempDir folder;
    // Message sink checked to stay empty. The wallpaper test swaps it out and puts it back.
    testsupport::RecordingServices services;
    std::vector<std::string> paths;
    QPointer<CSaverWnd> saverWnd;
    // Installed for the whole fixture, because the F1 case in ExitRules would otherwise open a
    // browser.
    testsupport::UrlRecorder browser; // F1 opens nothing for real
};

}

TEST_F(SaverWndTest, ExitRules)
{
    struct Case {
        const char* name;
        std::function<void(QWidget*)> input;
        bool ends;
    };
    // Each case starts from a fresh window; ends says whether the input is expected to post a
    // close.
    const Case cases[] = {
        {"the same position twice", [](QWidget* w) { SendMove(w, {10, 10}); SendMove(w, {10, 10}); }, false},
        {"one pixel right", [](QWidget* w) { SendMove(w, {10, 10}); SendMove(w, {11, 10}); }, true},
        {"one pixel up", [](QWidget* w) { SendMove(w, {10, 10}); SendMove(w, {10, 9}); }, true},
        {"left button", [](QWidget* w) { SendPress(w, Qt::LeftButton); }, true},
        {"middle button", [](QWidget* w) { SendPress(w, Qt::MiddleButton); }, true},
        {"right button", [](QWidget* w) { SendPress(w, Qt::RightButton); }, true},
        {"F3", [](QWidget* w) { SendKey(w, Qt::Key_F3); }, true},
        {"Escape", [](QWidget* w) { SendKey(w, Qt::Key_Escape); }, true},
        {"F1 opens the news and ends", [](QWidget* w) { SendKey(w, Qt::Key_F1); }, true},
        {"F2 sets the wallpaper and stays", [](QWidget* w) { SendKey(w, Qt::Key_F2); }, false},
        {"Alt+F2 is a system key", [](QWidget* w) { SendKey(w, Qt::Key_F2, Qt::AltModifier); }, true},
        {"Alt+Tab", [](QWidget* w) { SendKey(w, Qt::Key_Tab, Qt::AltModifier); }, true},
        {"a close from the program", [](QWidget* w) { w->close(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSaverWnd* w = MakeSaver();
        c.input(w);
        // Checked right after the input, before any event has run, so it shows the decision and
        // not its outcome.
        EXPECT_EQ(w->ClosePosted(), c.ends);
        // A window that ends is gone once its posted close ran; one that stays
        // gets a short spin to show it stays.
        testsupport::SpinUntil([this] { return saverWnd.isNull(); }, c.ends ? testsupport::kGenerousMs : 20);
        EXPECT_EQ(saverWnd.isNull(), c.ends);
        // Removes a window that stayed, so the next case starts with none.
        delete saverWnd.data();
    }
}

namespace {

// A desktop that cannot be reached: Plasma without a session bus. Restores the
// environment when it goes.
class UnreachableDesktop {
public:
    // Saves both variables before changing them, so the destructor can restore even ones that were
    // unset.
    explicit UnreachableDesktop(const std::string& folder)
        : m_desktop(Saved("XDG_CURRENT_DESKTOP")), m_bus(Saved("DBUS_SESSION_BUS_ADDRESS"))
    {
        setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
        // A bus path in the test folder where no bus runs.
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + folder + "/no-bus").c_str(), 1);
    }
    ~UnreachableDesktop()
    {
        Restore("XDG_CURRENT_DESKTOP", m_desktop);
        Restore("DBUS_SESSION_BUS_ADDRESS", m_bus);
    }

private:
    // nullopt marks an unset variable, as distinct from one set to an empty string.
    static std::optional<std::string> Saved(const char* name)
    {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    // Unsets the variable when it had no value before, instead of writing an empty string.
    static void Restore(const char* name, const std::optional<std::string>& value)
    {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

    std::optional<std::string> m_desktop;
    std::optional<std::string> m_bus;
};

}

// The saver holds the grabs: a wallpaper failure must not open a box that waits
// for input nobody can give. It goes to the message line, in the user's language,
// and the automatic change renews its stamp so it is not met at every start.
TEST_F(SaverWndTest, WallpaperFailuresGoToTheMessageLineWithoutABox)
{
    std::vector<std::string> boxes;
    // Every box request is recorded and answered Ok at once, so a box cannot block the test. The
    // cases expect none.
    platform::SetMessageBoxHook([&boxes](const platform::MessageBoxRequest& request) {
        boxes.push_back(request.text);
        return platform::MessageResult::Ok;
    });
    // The program's own services: messages become boxes.
    platform::CAppServices boxServices;
    app::AppContext::SetServices(&boxServices);
    // Makes setting the wallpaper fail.
    UnreachableDesktop desktop(folder.path());
    struct Case {
        const char* name;
        const char* language;
        bool automatic;
        const char* line; // what the message line shows at the end
    };
    const Case cases[] = {
        {"F2, English", "en", false, "Fehler beim setzen des neuen Wallpapers!"},
        {"automatic change, English", "en", true, "Error while setting new wallpaper!"},
        {"automatic change, German", "de", true, "Fehler beim setzen des neuen Wallpapers!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // LANGUAGE picks the language of the message text.
        setenv("LANGUAGE", c.language, 1);
        app::CSettingsStore::Write(settings::bAutoCycleWallpaper, c.automatic ? 1 : 0);
        // The stamp starts long past; only the automatic path is expected to renew it.
        app::CSettingsStore::Write(settings::WallpaperLastUpdate, app::kLongAgo);
        CSaverWnd* w = MakeSaver();
        // The automatic change runs from the online-start timer; the manual one runs from F2.
        if (c.automatic)
            w->OnTimer(CSaverWnd::kTimerOnlineStart);
        else
            SendKey(w, Qt::Key_F2);
        // The failure text may come only after the attempt has run in the event loop, so the spin
        // allows up to 20 s.
        EXPECT_TRUE(testsupport::SpinUntil([&] { return w->StatusText() == c.line; }, 20000)) << w->StatusText();
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        EXPECT_EQ(app::CSettingsStore::ReadString(settings::WallpaperLastUpdate) != app::kLongAgo, c.automatic);
        delete saverWnd.data();
    }
    unsetenv("LANGUAGE");
    app::CSettingsStore::Write(settings::bAutoCycleWallpaper, 0);
    // Puts the fixture's recording services back for TearDown and the later tests.
    app::AppContext::SetServices(&this->services);
}

// Whatever a wallpaper install is doing, a close request ends the saver at once;
// the abandoned install goes on to nothing on its own.
TEST_F(SaverWndTest, ACloseDuringAWallpaperInstallEndsTheSaverAtOnce)
{
    CSaverWnd* w = MakeSaver();
    // A current picture must exist so that F2 has something to install.
    ASSERT_FALSE(w->State()->CurrentPicturePath().empty());
    SendKey(w, Qt::Key_F2);
    // The close is posted while the F2 install may still be running.
    w->PostClose();
    // One pass of the event loop must be enough: the close does not wait for the install.
    QCoreApplication::processEvents();
    EXPECT_TRUE(saverWnd.isNull());
}

TEST_F(SaverWndTest, ManyTriggersCloseOnceThenTheIndexIsStoredAndTheCataloguePruned)
{
    CSaverWnd* w = MakeSaver();
    // Creation showed entry 1. Meanwhile the catalogue grows to five pictures,
    // and the limit is lowered to two: the end of the saver applies it.
    testsupport::WritePictureFolder(folder.path(), 5);
    app::CSettingsStore::Write(settings::iDownloadImagesMax, 2);

    // A move, a button, a key and a close each ask to end, yet the window must close only once.
    SendMove(w, {3, 3});
    SendMove(w, {4, 3});
    SendPress(w, Qt::LeftButton);
    SendKey(w, Qt::Key_A);
    w->close();
    EXPECT_TRUE(w->ClosePosted());
    testsupport::SpinUntil([this] { return saverWnd.isNull(); });
    EXPECT_TRUE(saverWnd.isNull());
    // Index 1 is the entry that creation showed, stored when the window ends.
    EXPECT_EQ(app::CSettingsStore::ReadInt(settings::iIdexOfNextFile), 1);

    // Pruning to the limit of 2 drops the lower-numbered entries: pic2 leaves the list, pic3 and
    // pic4 stay, and pic0's file is deleted.
    const std::string catalogue = testsupport::ReadFile(folder.file("pic_info.xml"));
    EXPECT_EQ(catalogue.find("pic2.jpg"), std::string::npos);
    EXPECT_NE(catalogue.find("pic3.jpg"), std::string::npos);
    EXPECT_NE(catalogue.find("pic4.jpg"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder.file("pic0.jpg")));
    EXPECT_TRUE(services.messages.empty());
}

// What the user sees ends first: when the saver window hides, the index is not
// stored and the catalogue not pruned yet, and no grab is held any more.
TEST_F(SaverWndTest, TheSaverLeavesTheScreenBeforeStoringTheIndexAndPruning)
{
    // Runs its callback on the first Hide event only, then clears it. It never filters an event
    // out.
    struct AtHide : QObject {
        std::function<void()> seen;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Hide && seen) {
                seen();
                seen = nullptr;
            }
            return false;
        }
    } atHide;
    // Any value other than the 1 stored at the end would do; an early write would show as 1 at
    // hide time.
    app::CSettingsStore::Write(settings::iIdexOfNextFile, 7);
    CSaverWnd* w = MakeSaver();
    // A limit of 1 makes the end prune the oldest picture, paths[0].
    app::CSettingsStore::Write(settings::iDownloadImagesMax, 1);
    bool hidden = false;
    int storedIndex = -1;
    bool oldestPictureThere = false;
    bool grabHeld = true;
    atHide.seen = [&] {
        hidden = true;
        storedIndex = app::CSettingsStore::ReadInt(settings::iIdexOfNextFile);
        oldestPictureThere = std::filesystem::exists(paths[0]);
        // An active keyboard grab or mouse grab at hide time both count as held.
        grabHeld = QWidget::keyboardGrabber() != nullptr || QWidget::mouseGrabber() != nullptr;
    };
    w->installEventFilter(&atHide);

    w->PostClose();
    testsupport::SpinUntil([&] { return saverWnd.isNull(); });
    ASSERT_TRUE(saverWnd.isNull());
    ASSERT_TRUE(hidden);
    EXPECT_EQ(storedIndex, 7);
    EXPECT_TRUE(oldestPictureThere);
    EXPECT_FALSE(grabHeld);
    // Then both happened.
    EXPECT_EQ(app::CSettingsStore::ReadInt(settings::iIdexOfNextFile), 1);
    EXPECT_FALSE(std::filesystem::exists(paths[0]));
}

TEST_F(SaverWndTest, SaverCoversThePrimaryScreenAndStartsTheOnlineTimer)
{
    // The factory sizes the window to the primary screen itself, unlike MakeSaver.
    CSaverWnd* created = CSaverWnd::CreateSaverWindow();
    ASSERT_NE(created, nullptr);
    saverWnd = created;
    CSaverWnd& w = *created;
    EXPECT_EQ(w.geometry(), QGuiApplication::primaryScreen()->geometry());
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(w.cursor().shape(), Qt::BlankCursor);
    EXPECT_EQ(w.BlankWindowCount(), 0u);
    EXPECT_EQ(w.Timers().Period(CSaverWnd::kTimerOnlineStart), 800);
    // One firing stops the timer, so the online start runs a single time.
    w.OnTimer(CSaverWnd::kTimerOnlineStart);
    EXPECT_FALSE(w.Timers().IsActive(CSaverWnd::kTimerOnlineStart));
    // The slideshow's own timers run on.
    EXPECT_TRUE(w.Timers().IsActive(saver::CSlideshowWnd::kTimerStartup));
}

TEST_F(SaverWndTest, UpdateTimersDriveTheActivityAndTheCatalogueReload)
{
    CSaverWnd* w = MakeSaver();
    // The start-update step is one-shot: it stops its own timer, arms a 1 s watch and starts the
    // activity lights.
    w->Timers().Start(CSaverWnd::kTimerStartUpdate, CSaverWnd::kStartUpdateMs);
    w->OnTimer(CSaverWnd::kTimerStartUpdate);
    EXPECT_FALSE(w->Timers().IsActive(CSaverWnd::kTimerStartUpdate));
    EXPECT_EQ(w->Timers().Period(CSaverWnd::kTimerWatchUpdate), 1000);
    EXPECT_TRUE(w->ActivityRunning());
    // No update is busy: the watch stops and the activity ends 30 s later.
    w->OnTimer(CSaverWnd::kTimerWatchUpdate);
    EXPECT_FALSE(w->Timers().IsActive(CSaverWnd::kTimerWatchUpdate));
    EXPECT_EQ(w->Timers().Period(saver::CSlideshowWnd::kTimerStopActivity), 30000);

    // The reload takes in pictures that arrived meanwhile.
    testsupport::WritePictureFolder(folder.path(), 5);
    w->Timers().Start(CSaverWnd::kTimerReloadCatalogue, CSaverWnd::kReloadCatalogueMs);
    w->OnTimer(CSaverWnd::kTimerReloadCatalogue);
    EXPECT_EQ(w->State()->PictureCount(), 5);
    EXPECT_FALSE(w->Timers().IsActive(CSaverWnd::kTimerReloadCatalogue));
}

// SIGHUP arrives when the terminal that started the saver closes.
TEST_F(SaverWndTest, TerminationSignalEndsTheSaverLikeACloseRequest)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        // Reset to 0 for each signal, so each round shows that the signal led to the normal end,
        // which stores 1.
        app::CSettingsStore::Write(settings::iIdexOfNextFile, 0);
        saverWnd = CSaverWnd::CreateSaverWindow();
        ASSERT_FALSE(saverWnd.isNull());
        // The installed handler runs on raise. The spin then lets the posted end run, as it does
        // for a close request.
        std::raise(signal);
        testsupport::SpinUntil([&] { return saverWnd.isNull(); });
        EXPECT_TRUE(saverWnd.isNull());
        EXPECT_EQ(app::CSettingsStore::ReadInt(settings::iIdexOfNextFile), 1);
    }
}
