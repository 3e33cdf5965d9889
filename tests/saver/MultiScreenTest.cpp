#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>

#include <vector>

#include "app/AppContext.h"
#include "saver/CSaverMultiMonitorWnd.h"
#include "saver/CSaverWnd.h"
#include "support/TempDir.h"
#include "SaverFixtures.h"
#include "support/TestApplication.h"

using saver::CSaverWnd;

namespace {

// Qt's offscreen platform with three screens side by side.
// Set before the application exists, so this program has its own process.
void UseThreeScreens()
{
    static testsupport::TempDir config;
    const std::string file = config.file("screens.json");
    testsupport::WriteFile(file, R"({"screens": [
        {"name": "main", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "dpr": 1},
        {"name": "left", "x": 1024, "y": 0, "width": 800, "height": 600, "logicalDpi": 96, "dpr": 1},
        {"name": "right", "x": 1824, "y": 0, "width": 1280, "height": 1024, "logicalDpi": 96, "dpr": 1}
    ]})");
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray::fromStdString(file));
    testsupport::Application();
}

void SendMove(QWidget* w, QPoint pos)
{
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
        saverWnd = created;
    }
    void TearDown() override { delete saverWnd.data(); }

    testsupport::TempDir folder;
    testsupport::RecordingServices services;
    CSaverWnd* created = nullptr;   // valid until the saver ends itself
    QPointer<CSaverWnd> saverWnd;
};

}

TEST_F(MultiScreenTest, BlankWindowsCoverEveryOtherScreen)
{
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
        EXPECT_EQ(blank.geometry(), others[i]);
        EXPECT_TRUE(blank.isVisible());
        EXPECT_EQ(blank.cursor().shape(), Qt::BlankCursor);
        EXPECT_TRUE(blank.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // A normal window full screen on its own monitor, not a tool window a
        // window manager may keep below its panels.
        EXPECT_EQ(blank.windowType(), Qt::Window);
        EXPECT_TRUE(blank.windowState().testFlag(Qt::WindowFullScreen));
        EXPECT_EQ(blank.screen(), QGuiApplication::screens().at(static_cast<int>(i) + 1));
        // Blank windows are black.
        const QImage shot = blank.grab().toImage();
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

// The activation moving between the saver's own windows (a compositor that
// activates each new window does so as they appear) keeps the saver; moving to
// a window of its own program that is not the saver's ends it like any other.
TEST_F(MultiScreenTest, ActivationMovingToABlankWindowKeepsTheSaver)
{
    ASSERT_NE(created, nullptr);
    ASSERT_EQ(created->BlankWindowCount(), 2u);
    created->activateWindow();
    ASSERT_TRUE(testsupport::SpinUntil([this] { return created->isActiveWindow(); }));
    // Gone with the saver if the saver ends.
    QPointer<QWidget> blank = created->BlankWindow(1);
    blank->activateWindow();
    ASSERT_TRUE(testsupport::SpinUntil([&] { return saverWnd.isNull() || blank->isActiveWindow(); }));
    // The verdict is a queued call: let it run.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    ASSERT_FALSE(saverWnd.isNull());
    EXPECT_FALSE(created->ClosePosted());

    QWidget other;
    other.show();
    other.activateWindow();
    testsupport::SpinUntil([this] { return saverWnd.isNull(); });
    EXPECT_TRUE(saverWnd.isNull());
}
