// The saver on a screen scaled to 200 %: 1920 x 1080 device pixels, 960 x 540
// logical ones. Its own program: the screen is chosen before the application starts.
#include <gtest/gtest.h>

#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include "app/AppContext.h"
#include "saver/CSlideshowWnd.h"
#include "startup/CZandoroPVApp.h"
#include "support/TempDir.h"
#include "support/TestApplication.h"
#include "SaverFixtures.h"

namespace {

void UseScaledScreen()
{
    static testsupport::TempDir config;
    const std::string file = config.file("screens.json");
    testsupport::WriteFile(file, R"({"screens": [
        {"name": "scaled", "x": 0, "y": 0, "width": 960, "height": 540, "logicalDpi": 96, "dpr": 2}
    ]})");
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray::fromStdString(file));
    testsupport::Application();
}

class HiDpiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseScaledScreen();
        app::AppContext::SetDatabaseFolderPath(folder.path());
        testsupport::WritePictureFolder(folder.path(), 1);
    }

    testsupport::TempDir folder;
    testsupport::RecordingServices services;
};

}

TEST_F(HiDpiTest, TheScreenIsMeasuredInDevicePixels)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_DOUBLE_EQ(screen->devicePixelRatio(), 2.0);
    ASSERT_EQ(screen->geometry().size(), QSize(960, 540));
    EXPECT_TRUE(app::CZandoroPVApp::CheckScreenResolution());
}

// The layout is scaled for the device pixels, and each pixel the painter draws
// is one pixel of the window: nothing is drawn at half size and doubled.
TEST_F(HiDpiTest, TheSlideshowIsDrawnAtDevicePixels)
{
    saver::CSlideshowWnd view(false);
    view.resize(800, 600);
    view.show();
    view.Create();
    ASSERT_EQ(view.Screen().size(), QSize(1600, 1200));
    EXPECT_DOUBLE_EQ(view.Layout().scale(), 1.0);
    EXPECT_EQ(view.Layout().pictureRect, (saver::LayoutRect{50, 45, 1145, 800}));

    const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(1600, 1200));
    const QImage& drawn = view.Screen();
    int differing = 0;
    for (int y = 0; y < drawn.height(); y += 7)
        for (int x = 0; x < drawn.width(); x += 7)
            differing += (shown.pixel(x, y) & 0xFFFFFF) != (drawn.pixel(x, y) & 0xFFFFFF);
    EXPECT_EQ(differing, 0);
}

// A saver window draws into its window buffer only where that buffer holds
// device pixels (Qt's offscreen platform keeps one of logical pixels on a scaled
// screen); otherwise it keeps an image of its own. Either way the slideshow is
// drawn at device pixels.
TEST_F(HiDpiTest, TheSaverWindowIsDrawnAtDevicePixelsWhateverItsBufferHolds)
{
    saver::CSlideshowWnd view(true, nullptr, saver::CViewPixels::Place::WindowBuffer);
    view.resize(800, 600);
    view.show();
    ASSERT_TRUE(testsupport::SpinUntil([&view] { return view.windowHandle()->isExposed(); }));
    QBackingStore& store = *view.backingStore();
    store.beginPaint(QRegion());
    ASSERT_EQ(store.paintDevice()->devType(), QInternal::Image);
    const QSize buffer = static_cast<const QImage*>(store.paintDevice())->size();
    store.endPaint();
    EXPECT_EQ(view.PixelsPlace(), buffer == QSize(1600, 1200) ? saver::CViewPixels::Place::WindowBuffer
                                                              : saver::CViewPixels::Place::OwnImage);

    ASSERT_EQ(view.Screen().size(), QSize(1600, 1200));
    const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(1600, 1200));
    int differing = 0;
    for (int y = 0; y < shown.height(); y += 7)
        for (int x = 0; x < shown.width(); x += 7)
            differing += (shown.pixel(x, y) & 0xFFFFFF) != (view.Screen().pixel(x, y) & 0xFFFFFF);
    EXPECT_EQ(differing, 0);
}
