// The progress popup under Qt's offscreen platform, and the helper's steps through it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

#include "WallpaperTestSupport.h"
#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "support/TestApplication.h"
#include "support/TempDir.h"
#include "support/Waiting.h"
#include "wallpaper/CProgressPopup.h"
#include "wallpaper/CWallpaperHelper.h"

namespace {

using wallpaper::CProgressPopup;
namespace settings = app::Settings;

// Every test starts with the popup's stored place at (-1, -1), one of the places the second test
// expects to be centred.
class ProgressPopupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::Application();
        app::CSettingsStore::Write(settings::PopupX, -1);
        app::CSettingsStore::Write(settings::PopupY, -1);
    }
};

TEST_F(ProgressPopupTest, CaptionCarriesThePercentageAndTheBarFollows)
{
    // The popup shows itself on construction, without taking activation or focus.
    CProgressPopup popup("Wallpaper", nullptr);
    EXPECT_TRUE(popup.isVisible());
    EXPECT_TRUE(popup.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(popup.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_EQ(popup.width(), 310);
    // SetText is given Latin-1 bytes, and Text() must return them as the Unicode "Größe".
    popup.SetText("Gr\xF6\xDF" "e anpassen...");
    popup.SetPos(40);
    // The window title is the caption followed by the position in brackets.
    EXPECT_EQ(popup.windowTitle(), QStringLiteral("Wallpaper [40%]"));
    EXPECT_EQ(popup.Text(), QString::fromUtf8("Größe anpassen..."));
    EXPECT_EQ(popup.findChild<QProgressBar*>()->value(), 40);
    // A hidden popup comes back with the next position.
    popup.hide();
    popup.SetPos(100);
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.windowTitle(), QStringLiteral("Wallpaper [100%]"));
}

TEST_F(ProgressPopupTest, KeepsItsPlaceAndIsCentredWhenThePlaceIsOffTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    app::CSettingsStore::Write(settings::PopupX, 120);
    app::CSettingsStore::Write(settings::PopupY, 80);
    {
        // The popup stores its place when it is destroyed, so the move to (200, 90) inside this
        // scope is what the settings hold afterwards.
        CProgressPopup popup("Wallpaper", nullptr);
        EXPECT_EQ(popup.pos(), QPoint(120, 80));
        popup.move(200, 90);
    }
    EXPECT_EQ(app::CSettingsStore::ReadInt(settings::PopupX), 200);
    EXPECT_EQ(app::CSettingsStore::ReadInt(settings::PopupY), 90);

    // Three places that cannot be used: x past the right edge, y exactly at the screen's height
    // (one row below the bottom), and the unset (-1, -1).
    for (const QPoint stored : {QPoint(screen.width() + 5, 80), QPoint(120, screen.height()), QPoint(-1, -1)}) {
        app::CSettingsStore::Write(settings::PopupX, stored.x());
        app::CSettingsStore::Write(settings::PopupY, stored.y());
        CProgressPopup popup("Wallpaper", nullptr);
        // Centred to the pixel (the two centres round differently).
        EXPECT_LE((popup.geometry().center() - screen.center()).manhattanLength(), 2)
            << stored.x() << "," << stored.y();
    }
}

// While the work runs, the window thread's timers go on (the saver's fades and
// picture changes): the work here waits for a timer of the window thread.
TEST_F(ProgressPopupTest, TimersRunWhileTheWorkRuns)
{
    CProgressPopup popup("Wallpaper", nullptr);
    // Atomic because the timer's slot writes it on the window thread while the work reads it on
    // the popup's worker.
    std::atomic<bool> fired{false};
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&fired] { fired = true; });
    timer.start(10);
    bool sawTimer = false;
    // `sawTimer` is read only after Run returns. If Run blocked the window thread's events, the
    // work would wait out the whole deadline and see `fired` still false.
    popup.Run([&] {
        for (const QDeadlineTimer deadline(testsupport::kGenerousMs); !deadline.hasExpired() && !fired;)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        sawTimer = fired;
    });
    EXPECT_TRUE(sawTimer);
}

TEST_F(ProgressPopupTest, SetWallpaperFromFileReportsOnlyReadFailures)
{
    testsupport::TempDir folder;
    // The recorder counts the messages shown from here on: one for the broken file, none for the
    // missing one, one for the refused install.
    testsupport::MessageRecorder messages;
    const std::string picture = folder.file("picture.bmp");
    testsupport::WritePatternBmp(picture, 64, 48);
    auto backend = std::make_unique<testsupport::FakeBackend>();
    testsupport::FakeBackend* desktop = backend.get();
    wallpaper::CWallpaperHelper helper(std::move(backend), 1024, 768);

    EXPECT_TRUE(helper.SetWallpaperFromFile(picture));
    ASSERT_EQ(desktop->installs.size(), 1u);
    EXPECT_FALSE(helper.SetWallpaperFromFile(folder.file("missing.jpg")));
    // The bytes begin with the JPEG start marker but hold no picture, so this fails in decoding.
    // Unlike the missing file, it is reported with a message.
    testsupport::WriteFile(folder.file("broken.jpg"), "\xFF\xD8 broken");
    EXPECT_FALSE(helper.SetWallpaperFromFile(folder.file("broken.jpg")));
    EXPECT_EQ(messages.messages.size(), 1u);
    // An install the desktop refuses still counts as done for the callers' own
    // message; the desktop's message was shown.
    desktop->reachable = false;
    EXPECT_TRUE(helper.SetWallpaperFromFile(picture));
    EXPECT_EQ(messages.messages.size(), 2u);
}

}
