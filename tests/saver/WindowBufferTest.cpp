// A saver window draws straight into Qt's window buffer: the painter names each
// area before drawing it, and the buffer shows what a view with an image of its
// own shows, also once Qt asks for everything again or the buffer is replaced.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QBackingStore>
#include <QPixmap>
#include <QWindow>

#include "app/AppContext.h"
#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "online/CTickerContent.h"
#include "saver/CPanelFader.h"
#include "saver/CSlideshowPainter.h"
#include "saver/CSlideshowWnd.h"
#include "saver/CViewPixels.h"
#include "saver/CZandoroPV.h"
#include "SaverFixtures.h"
#include "support/TestApplication.h"

using saver::CPanelFader;
using saver::CSlideshowPainter;
using saver::CSlideshowWnd;
using saver::CViewPixels;
namespace settings = app::Settings;

namespace {

// The size of the views compared.
const QSize kViewSize(1024, 768);

// A host that holds the painter to its word: every drawing is announced, brackets
// never nest, no pixel outside the announced area changes, and every pixel inside
// it is drawn (a window buffer may hand out the area cleared). Each drawing
// starts on a screen of a colour the painter never draws.
class GuardedPainterHost : public saver::IPainterHost {
public:
    explicit GuardedPainterHost(QSize size)
        : screen(size, QImage::Format_RGB32)
    {
    }
    QImage& Screen() override { return screen; }
    QImage& BeginDrawing(const QRect& area) override
    {
        if (open)
            faults.push_back("nested drawing");
        open = true;
        announced = area;
        screen.fill(kUntouched);
        return screen;
    }
    void ScreenChanged(const QRect& rect) override
    {
        if (!open)
            faults.push_back("change reported without an announced drawing");
        else if (rect != announced)
            faults.push_back("reported change differs from the announced area");
        open = false;
        ++drawings;
        int outside = 0;
        int undrawn = 0;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x) {
                const bool untouched = (screen.pixel(x, y) & 0xFFFFFF) == (kUntouched & 0xFFFFFF);
                outside += !untouched && !announced.contains(x, y);
                undrawn += untouched && announced.contains(x, y);
            }
        if (outside > 0)
            faults.push_back(std::to_string(outside) + " pixels drawn outside the announced area");
        if (undrawn > 0)
            faults.push_back(std::to_string(undrawn) + " pixels of the announced area not drawn");
    }
    void RepaintNow(const QRect&) override {}
    std::uint32_t& OverlayFlags() override { return flags; }

    static constexpr QRgb kUntouched = 0xFF01FE02;
    QImage screen;
    QRect announced;
    bool open = false;
    int drawings = 0;
    std::vector<std::string> faults;
    std::uint32_t flags = 0;
};

online::CTickerContent WeatherTicker()
{
    online::CTickerContent ticker;
    online::CWeatherRecord weather;
    weather.station = "Spa";
    weather.temp = "14 C";
    weather.humidity = "80 %";
    ticker.SetWeather(weather);
    return ticker;
}

// The colour bytes of `rect` in both images agree (the alpha byte of a window
// buffer is the display's business).
int DifferingPixels(const QImage& a, const QImage& b, const QRect& rect)
{
    int differing = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            differing += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    return differing;
}

class WindowBufferTest : public testsupport::PainterTestBase {
protected:
    void TearDown() override
    {
        views.clear();
        testsupport::PainterTestBase::TearDown();
    }

    // A shown top-level view of `size` whose pixels live in `place`.
    CSlideshowWnd& MakeView(CViewPixels::Place place, QSize size)
    {
        views.push_back(std::make_unique<CSlideshowWnd>(true, nullptr, place));
        CSlideshowWnd& v = *views.back();
        v.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        v.resize(size);
        v.show();
        EXPECT_TRUE(testsupport::SpinUntil([&v] { return v.windowHandle()->isExposed(); }));
        return v;
    }

    // Two views of kViewSize on a folder of two pictures, one drawing into an
    // image of its own, one into its window's buffer, each played as below.
    std::pair<CSlideshowWnd&, CSlideshowWnd&> PlayedPair()
    {
        testsupport::WritePictureFolder(folder.path(), 2);
        app::CSettingsStore::Write(settings::bCheckRandomOrder, 0);
        CSlideshowWnd& own = MakeView(CViewPixels::Place::OwnImage, kViewSize);
        CSlideshowWnd& buffered = MakeView(CViewPixels::Place::WindowBuffer, kViewSize);
        Play(own);
        Play(buffered);
        return {own, buffered};
    }

    // The same steps on a view: first picture, weather panel half faded in,
    // activity lights mid-sweep, then a status line.
    static void Play(CSlideshowWnd& v)
    {
        v.OnTimer(CSlideshowWnd::kTimerStartup);
        CSlideshowPainter& painter = *v.Painter();
        const online::CTickerContent ticker = WeatherTicker();
        painter.BuildWeatherPanel(ticker);
        CPanelFader& panels = painter.Panels();
        panels.SelectPanel(CPanelFader::kWeatherPanel);
        panels.FadeIn();
        panels.FadeFrame(300);
        v.StartActivity();
        for (int step = 0; step < 4; ++step)
            v.OnTimer(CSlideshowWnd::kTimerActivity);
        v.ShowStatusText("Downloading picture 3 of 7", false);
    }

    std::vector<std::unique_ptr<CSlideshowWnd>> views;
};

}

TEST_F(WindowBufferTest, ThePainterDrawsOnlyWhatItAnnounces)
{
    struct Case {
        const char* name;
        QSize size;
        bool fullScreen;
        std::function<void(CSlideshowPainter&)> draw;
    };
    const Case cases[] = {
        {"activity sweep, 4:3", {1600, 1200}, false,
         [](CSlideshowPainter& p) {
             for (int i = 0; i < 13; ++i)
                 p.ActivityStep(i == 0);
         }},
        {"activity sweep, lit box continued to a wide screen's edge", {1920, 1080}, false,
         [](CSlideshowPainter& p) {
             for (int i = 0; i < 13; ++i)
                 p.ActivityStep(i == 0);
         }},
        {"status line", {1600, 1200}, false, [](CSlideshowPainter& p) { p.DrawStatusText("Connection failed"); }},
        {"status band with the clock", {1920, 1080}, true,
         [](CSlideshowPainter& p) { p.DrawStatusText("Connection failed"); }},
        {"panel fade frames", {1600, 1200}, false,
         [](CSlideshowPainter& p) {
             p.BuildWeatherPanel(WeatherTicker());
             p.Panels().SelectPanel(CPanelFader::kWeatherPanel);
             p.Panels().FadeIn();
             for (const qint64 ms : {qint64{200}, qint64{500}, CPanelFader::kFadeMs})
                 p.Panels().FadeFrame(ms);
         }},
        {"panel at once, motion reduced", {1600, 1200}, false,
         [](CSlideshowPainter& p) {
             p.BuildWeatherPanel(WeatherTicker());
             p.Panels().SetMotionReduced(true);
             p.Panels().SelectPanel(CPanelFader::kWeatherPanel);
             p.Panels().FadeIn();
             p.Panels().FadeOut();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::CSettingsStore::Write(settings::bCheckImagesFullscreen, c.fullScreen ? 1 : 0);
        app::CSettingsStore::Write(settings::bShowClock, c.fullScreen ? 1 : 0);
        app::CSettingsStore::Write(settings::bFillWideScreens, 1);
        const saver::CScreenLayout layout = testsupport::LayoutFor(c.size);
        GuardedPainterHost host(c.size);
        CSlideshowPainter painter(layout, c.size, host);
        painter.BuildTickerPictures();
        c.draw(painter);
        EXPECT_GT(host.drawings, 0);
        EXPECT_FALSE(host.open);
        EXPECT_EQ(host.faults, std::vector<std::string>{});
    }
}

// The buffer is drawn in place, and what Qt asks for again (a paint event over
// the whole window, a grab) comes back as it was, panels, lights and status line
// included.
TEST_F(WindowBufferTest, TheWindowBufferShowsWhatAnOwnImageShows)
{
    const QSize size = kViewSize;
    auto [own, buffered] = PlayedPair();
    ASSERT_EQ(own.PixelsPlace(), CViewPixels::Place::OwnImage);
    ASSERT_EQ(buffered.PixelsPlace(), CViewPixels::Place::WindowBuffer);

    const QRect all(QPoint(0, 0), size);
    // Drawn into the pixels Qt shows for the window.
    QBackingStore& store = *buffered.backingStore();
    store.beginPaint(QRegion());
    ASSERT_EQ(store.paintDevice()->devType(), QInternal::Image);
    const QImage& windowPixels = *static_cast<QImage*>(store.paintDevice());
    ASSERT_EQ(windowPixels.size(), size);
    EXPECT_EQ(DifferingPixels(windowPixels, own.Screen(), all), 0);
    store.endPaint();

    // A grab of the window is drawn from the same state, beside the buffer.
    buffered.Screen().fill(Qt::white);
    const QImage shot = buffered.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(DifferingPixels(shot, own.Screen(), all), 0);
    EXPECT_EQ(buffered.Screen().pixel(5, 5), qRgb(255, 255, 255));

    buffered.repaint();
    EXPECT_EQ(DifferingPixels(buffered.Screen(), own.Screen(), all), 0);
}

// A window resized before Qt has painted it again gets a new buffer when the
// painter next draws: everything is drawn into it at once, the slideshow at its
// size and the background colour beyond.
TEST_F(WindowBufferTest, ANewBufferIsDrawnWholeBeforeTheNextDrawing)
{
    const QSize size = kViewSize;
    auto [own, buffered] = PlayedPair();
    own.SetBackgroundColour(QColor(10, 200, 30));
    buffered.SetBackgroundColour(QColor(10, 200, 30));

    buffered.resize(1100, 800);
    ASSERT_NE(buffered.backingStore()->size(), buffered.size());
    buffered.Painter()->Panels().FadeFrame(600);
    own.Painter()->Panels().FadeFrame(600);

    const QImage& pixels = buffered.Screen();
    ASSERT_EQ(pixels.size(), QSize(1100, 800));
    EXPECT_EQ(buffered.PixelSize(), size);
    EXPECT_EQ(DifferingPixels(pixels, own.Screen(), QRect(QPoint(0, 0), size)), 0);
    EXPECT_EQ(pixels.pixel(1050, 100) & 0xFFFFFF, qRgb(10, 200, 30) & 0xFFFFFFu);
    EXPECT_EQ(pixels.pixel(500, 790) & 0xFFFFFF, qRgb(10, 200, 30) & 0xFFFFFFu);
}

// A hidden window's buffer is left alone: the display may still hold it (on
// Wayland, drawing into it while the saver ended could hang the program's exit).
// Shown again, the window is painted whole.
TEST_F(WindowBufferTest, AHiddenWindowsBufferIsLeftAlone)
{
    const QSize size = kViewSize;
    auto [own, buffered] = PlayedPair();
    buffered.Screen().fill(Qt::white);

    buffered.hide();
    for (CSlideshowWnd* view : {&own, &buffered}) {
        view->ShowStatusText("Connection failed", false);
        view->ChangePicture();
    }
    const QRect status = buffered.Painter()->StatusLineRect();
    EXPECT_EQ(testsupport::CountBrightPixels(buffered.Screen(), status, 250), status.width() * status.height());

    buffered.show();
    const QRect all(QPoint(0, 0), size);
    EXPECT_TRUE(testsupport::SpinUntil([&] { return DifferingPixels(buffered.Screen(), own.Screen(), all) == 0; }))
        << DifferingPixels(buffered.Screen(), own.Screen(), all) << " pixels differ";
}
