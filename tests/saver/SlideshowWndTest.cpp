/*
 * Tests the slideshow view used both as the saver and as a preview: picture order and the stored
 * index, the startup and wait-for-pictures timers, the news and weather panels and their fades,
 * the activity lights, reduced motion, the full-screen layout, side-by-side views and the clock.
 * Each test builds a view with MakeView, then calls OnTimer by hand instead of waiting, and checks
 * the periods that each step arms. FillTicker gives the panels one news item and one weather
 * record. TearDown destroys the view before the settings are reset.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "app/AppContext.h"
#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "database/CPictureSequence.h"
#include "online/CTickerContent.h"
#include "platform/ResourceSound.h"
#include "saver/CSlideshowPainter.h"
#include "saver/CSlideshowWnd.h"
#include "saver/CZandoroPV.h"
#include "support/TempDir.h"
#include "SaverFixtures.h"
#include "support/TestApplication.h"

using saver::CPanelFader;
using saver::CSlideshowPainter;
using saver::CSlideshowWnd;
namespace settings = app::Settings;

namespace {

class SlideshowWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::Application();
        testsupport::ResetDisplaySettings();
        app::AppContext::SetDatabaseFolderPath(folder.path());
    }
    void TearDown() override
    {
        view.reset();
        testsupport::ResetDisplaySettings();
    }

    CSlideshowWnd& MakeView(QSize size = QSize(1600, 1200))
    {
        // false makes a non-saver view, one with an arrow cursor. The assignment destroys any
        // previous view only after the new one exists.
        view = std::make_unique<CSlideshowWnd>(false);
        view->resize(size);
        view->Create();
        return *view;
    }

    static void FillTicker(online::CTickerContent& ticker)
    {
        // One news item with a link, enough for BuildNewsPanel to have content.
        ticker.AddItem({"Headline", "Body", "http://news.example/1", "09/12/2026"});
        // One weather station, enough for BuildWeatherPanel.
        online::CWeatherRecord weather;
        weather.station = "Spa";
        ticker.SetWeather(weather);
    }

    // Runs the event loop until the painter's fade has ended.
    void FinishFade()
    {
        testsupport::SpinUntil([this] { return !view->Painter()->Panels().IsFading(); });
    }

    testsupport::TempDir folder;
    testsupport::RecordingServices services;
    std::unique_ptr<CSlideshowWnd> view;
};

}

TEST_F(SlideshowWndTest, ShowsTheCatalogueInOrderAndStoresTheIndex)
{
    const auto paths = testsupport::WritePictureFolder(folder.path(), 3);
    app::CSettingsStore::Write(settings::bCheckRandomOrder, 0);
    CSlideshowWnd& v = MakeView();
    EXPECT_EQ(CSlideshowWnd::GetCurrentView(), &v);
    // First run: the index starts at 0, so creation shows entry 1, then 2, 0, 1.
    EXPECT_EQ(v.State()->CurrentPicturePath(), paths[1]);
    EXPECT_EQ(v.State()->Painter().Description(), "Picture 1");
    std::vector<std::string> shown;
    for (int i = 0; i < 3; ++i) {
        v.ChangePicture();
        shown.push_back(v.State()->CurrentPicturePath());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{paths[2], paths[0], paths[1]}));
    view.reset();
    EXPECT_EQ(CSlideshowWnd::GetCurrentView(), nullptr);
    // Destruction stored the entry shown last, 1: three changes from entry 1 came back round to
    // it.
    EXPECT_EQ(app::CSettingsStore::ReadInt(settings::iIdexOfNextFile), 1);

    // The next run goes on after the stored picture.
    MakeView();
    EXPECT_EQ(view->State()->CurrentPicturePath(), paths[2]);
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(SlideshowWndTest, StartupTimerStartsThePictureChangesOrWaitsForPictures)
{
    struct Case {
        int storedPeriod;
        int expectedMs;
    };
    // Periods of 10 and 300 are kept and taken as seconds; 9 and 301 fall outside and give 15000
    // ms.
    for (const Case c : {Case{10, 10000}, Case{9, 15000}, Case{300, 300000}, Case{301, 15000}}) {
        SCOPED_TRACE(c.storedPeriod);
        app::CSettingsStore::Write(settings::iDisplayPeriod, c.storedPeriod);
        testsupport::WritePictureFolder(folder.path(), 2);
        CSlideshowWnd& v = MakeView();
        EXPECT_EQ(v.Timers().Period(CSlideshowWnd::kTimerStartup), 250);
        v.OnTimer(CSlideshowWnd::kTimerStartup);
        EXPECT_FALSE(v.Timers().IsActive(CSlideshowWnd::kTimerStartup));
        EXPECT_EQ(v.Timers().Period(CSlideshowWnd::kTimerChangePicture), c.expectedMs);
        // The startup step has built the ticker box picture.
        EXPECT_FALSE(v.Painter()->TickerBoxPicture().isNull());
    }

    // An empty folder: the artwork alone, and a look for pictures every 500 ms.
    testsupport::TempDir empty;
    app::AppContext::SetDatabaseFolderPath(empty.path());
    CSlideshowWnd& v = MakeView();
    EXPECT_EQ(v.State()->PictureCount(), 0);
    // The artwork alone, picture box included.
    const QPoint inside(v.Layout().pictureInnerRect.left + 300, v.Layout().pictureInnerRect.top + 300);
    EXPECT_EQ(v.Screen().pixel(inside), v.Painter()->Background().pixel(inside));
    v.OnTimer(CSlideshowWnd::kTimerStartup);
    EXPECT_EQ(v.Timers().Period(CSlideshowWnd::kTimerWaitForPictures), 500);
    // With no pictures, each look arms itself again.
    v.OnTimer(CSlideshowWnd::kTimerWaitForPictures);
    EXPECT_TRUE(v.Timers().IsActive(CSlideshowWnd::kTimerWaitForPictures));

    // Pictures arrive (the saver reloads the catalogue): shown at the next look.
    const auto paths = testsupport::WritePictureFolder(empty.path(), 1);
    v.State()->ReloadCatalogue();
    v.OnTimer(CSlideshowWnd::kTimerWaitForPictures);
    // Finding a picture ends the looks and starts the regular picture changes, beginning with the
    // new file.
    EXPECT_FALSE(v.Timers().IsActive(CSlideshowWnd::kTimerWaitForPictures));
    EXPECT_TRUE(v.Timers().IsActive(CSlideshowWnd::kTimerChangePicture));
    EXPECT_EQ(v.State()->CurrentPicturePath(), paths[0]);
}

TEST_F(SlideshowWndTest, PictureChangesScheduleThePanelsUntilAllHaveActed)
{
    testsupport::WritePictureFolder(folder.path(), 2);
    CSlideshowWnd& v = MakeView();
    v.ChangePicture();
    EXPECT_TRUE(v.Timers().IsActive(CSlideshowWnd::kTimerNewsPanel));
    EXPECT_TRUE(v.Timers().IsActive(CSlideshowWnd::kTimerWeatherPanel));
    EXPECT_LT(v.Timers().Period(CSlideshowWnd::kTimerWeatherPanel), 15000);

    // Without feed data the panel steps do nothing.
    v.OnTimer(CSlideshowWnd::kTimerNewsPanel);
    v.OnTimer(CSlideshowWnd::kTimerWeatherPanel);
    // Still 0: a step records that it acted only when it had a panel to show.
    EXPECT_EQ(v.OverlayFlags(), 0u);
    EXPECT_EQ(v.Painter()->Panels().CurrentPanel(), CPanelFader::kNoPanel);

    // Once the news timer has acted, a picture change leaves its timer alone.
    v.Timers().Stop(CSlideshowWnd::kTimerNewsPanel);
    // Setting kNewsTimerActed by hand stands for a news step that has already run.
    v.OverlayFlags() = saver::kNewsTimerActed;
    v.ChangePicture();
    EXPECT_FALSE(v.Timers().IsActive(CSlideshowWnd::kTimerNewsPanel));
    EXPECT_TRUE(v.Timers().IsActive(CSlideshowWnd::kTimerWeatherPanel));
}

TEST_F(SlideshowWndTest, PanelStepsFadeTheFeedInAndOut)
{
    testsupport::WritePictureFolder(folder.path(), 1);
    CSlideshowWnd& v = MakeView();
    v.OnTimer(CSlideshowWnd::kTimerStartup);
    CSlideshowPainter& painter = *v.Painter();
    FillTicker(v.State()->Ticker());
    painter.BuildNewsPanel(v.State()->Ticker());
    painter.BuildWeatherPanel(v.State()->Ticker());
    // Arms the panel timers, as ChangePicture does.
    v.ScheduleOverlays();
    EXPECT_TRUE(v.Timers().IsActive(CSlideshowWnd::kTimerNewsPanel));

    v.OnTimer(CSlideshowWnd::kTimerNewsPanel);
    EXPECT_EQ(painter.Panels().GetPanelState(CPanelFader::kNewsPanel), CPanelFader::PanelState::FadingIn);
    // The weather step waits while the news panel fades.
    v.OnTimer(CSlideshowWnd::kTimerWeatherPanel);
    EXPECT_EQ(painter.Panels().GetPanelState(CPanelFader::kWeatherPanel), CPanelFader::PanelState::Hidden);
    // Only one panel fades at a time, so the weather step tries again after 50 ms.
    EXPECT_EQ(v.Timers().Period(CSlideshowWnd::kTimerWeatherPanel), 50);
    FinishFade();
    EXPECT_EQ(painter.Panels().GetPanelState(CPanelFader::kNewsPanel), CPanelFader::PanelState::Shown);
    // Shown for 5 to P + 4 seconds.
    const int shownFor = v.Timers().Period(CSlideshowWnd::kTimerNewsPanel);
    EXPECT_GE(shownFor, 5000);
    // With the default period P of 15 s, the upper bound is 19 s.
    EXPECT_LE(shownFor, (15 + 4) * 1000);

    v.OnTimer(CSlideshowWnd::kTimerWeatherPanel);
    FinishFade();
    EXPECT_EQ(painter.Panels().GetPanelState(CPanelFader::kWeatherPanel), CPanelFader::PanelState::Shown);

    // The news step on a shown panel fades it out, takes the next item and
    // returns after half a second to one and a half.
    v.OnTimer(CSlideshowWnd::kTimerNewsPanel);
    FinishFade();
    EXPECT_EQ(painter.Panels().GetPanelState(CPanelFader::kNewsPanel), CPanelFader::PanelState::Hidden);
    const int awayFor = v.Timers().Period(CSlideshowWnd::kTimerNewsPanel);
    EXPECT_GE(awayFor, 500);
    EXPECT_LT(awayFor, 1500);
    // Both panels have acted by now, so every overlay flag is set.
    EXPECT_EQ(v.OverlayFlags(), saver::kAllOverlayFlags);
}

TEST_F(SlideshowWndTest, ActivityRunsUntilTheStopTimer)
{
    testsupport::WritePictureFolder(folder.path(), 1);
    CSlideshowWnd& v = MakeView();
    v.StartActivity();
    EXPECT_TRUE(v.ActivityRunning());
    EXPECT_EQ(v.Timers().Period(CSlideshowWnd::kTimerActivity), 200);
    v.OnTimer(CSlideshowWnd::kTimerActivity);
    EXPECT_EQ(v.Painter()->ActivityCounter(), 1);
    // A status text with true arms the 30 s timer that stops the activity.
    v.ShowStatusText("Update failed", true);
    EXPECT_EQ(v.Timers().Period(CSlideshowWnd::kTimerStopActivity), 30000);
    v.OnTimer(CSlideshowWnd::kTimerStopActivity);
    EXPECT_FALSE(v.ActivityRunning());
    EXPECT_FALSE(v.Timers().IsActive(CSlideshowWnd::kTimerActivity));
    EXPECT_FALSE(v.Timers().IsActive(CSlideshowWnd::kTimerStopActivity));

    // Full-screen pictures have no ticker box to animate.
    app::CSettingsStore::Write(settings::bCheckImagesFullscreen, 1);
    v.StartActivity();
    EXPECT_FALSE(v.ActivityRunning());
}

// Reduced motion (read when the view is created): the panel steps show and hide
// the panels at once, the activity lights stay still.
TEST_F(SlideshowWndTest, ReducedMotionSkipsTheFadeStepsAndTheActivityLights)
{
    testsupport::WritePictureFolder(folder.path(), 1);
    // 1 turns reduced motion on; 2, further below, turns it off. It is written before MakeView
    // because it is read at creation.
    app::CSettingsStore::Write(settings::iReduceMotion, 1);
    CSlideshowWnd& v = MakeView();
    ASSERT_TRUE(v.MotionReduced());
    v.OnTimer(CSlideshowWnd::kTimerStartup);
    CSlideshowPainter& painter = *v.Painter();
    FillTicker(v.State()->Ticker());
    painter.BuildNewsPanel(v.State()->Ticker());
    painter.BuildWeatherPanel(v.State()->Ticker());

    v.OnTimer(CSlideshowWnd::kTimerNewsPanel);
    EXPECT_FALSE(painter.Panels().IsFading());
    EXPECT_EQ(painter.Panels().GetPanelState(CPanelFader::kNewsPanel), CPanelFader::PanelState::Shown);
    const int shownFor = v.Timers().Period(CSlideshowWnd::kTimerNewsPanel);
    EXPECT_GE(shownFor, 5000);
    EXPECT_LE(shownFor, (15 + 4) * 1000);
    // Nothing fades, so the weather step does not wait.
    v.OnTimer(CSlideshowWnd::kTimerWeatherPanel);
    EXPECT_EQ(painter.Panels().GetPanelState(CPanelFader::kWeatherPanel), CPanelFader::PanelState::Shown);
    v.OnTimer(CSlideshowWnd::kTimerNewsPanel);
    EXPECT_EQ(painter.Panels().GetPanelState(CPanelFader::kNewsPanel), CPanelFader::PanelState::Hidden);
    EXPECT_GE(v.Timers().Period(CSlideshowWnd::kTimerNewsPanel), 500);

    v.StartActivity();
    EXPECT_FALSE(v.ActivityRunning());
    EXPECT_FALSE(v.Timers().IsActive(CSlideshowWnd::kTimerActivity));
    // The lit box is drawn once, whole.
    const saver::LayoutRect& ticker = v.Layout().tickerRect;
    // With the lights still, the ticker box on screen equals the prepared box picture, pixel for
    // pixel.
    EXPECT_EQ(v.Screen().copy(ticker.toQRect()), painter.TickerBoxPicture());
    EXPECT_EQ(painter.ActivityCounter(), 0);

    // Off (2): the view made next fades and animates again.
    app::CSettingsStore::Write(settings::iReduceMotion, 2);
    CSlideshowWnd& again = MakeView();
    EXPECT_FALSE(again.MotionReduced());
    again.StartActivity();
    EXPECT_TRUE(again.ActivityRunning());
}

TEST_F(SlideshowWndTest, FullScreenLayoutSwitchesWithThePictures)
{
    testsupport::WritePictureFolder(folder.path(), 2, QSize(1600, 1200));
    app::CSettingsStore::Write(settings::bCheckImagesFullscreen, 1);
    CSlideshowWnd& v = MakeView({1024, 768});
    EXPECT_EQ(v.Layout().pictureRect, (saver::LayoutRect{0, 0, 1024, 742})); // 768 - 40 / 1.5625
    EXPECT_EQ(v.Layout().tickerRect, (saver::LayoutRect{0, 742, 1024, 768}));
    // The picture is scaled to the whole 1024x768 window.
    EXPECT_EQ(v.Painter()->Pictures().Picture().size(), QSize(1024, 768));
    // The panels never appear in this layout, even with feed data.
    FillTicker(v.State()->Ticker());
    v.Painter()->BuildNewsPanel(v.State()->Ticker());
    v.Painter()->BuildWeatherPanel(v.State()->Ticker());
    v.OnTimer(CSlideshowWnd::kTimerNewsPanel);
    v.OnTimer(CSlideshowWnd::kTimerWeatherPanel);
    EXPECT_FALSE(v.Painter()->Panels().IsFading());
    EXPECT_EQ(v.Painter()->Panels().GetPanelState(CPanelFader::kNewsPanel), CPanelFader::PanelState::Hidden);

    app::CSettingsStore::Write(settings::bCheckImagesFullscreen, 0);
    // The layout switches at the next picture change, not when the setting is written.
    v.ChangePicture();
    // These are the 1024x768 rectangles from the layout table.
    EXPECT_EQ(v.Layout().pictureRect, (saver::LayoutRect{32, 29, 733, 512}));
    EXPECT_EQ(v.Layout().tickerRect, (saver::LayoutRect{762, 478, 1024, 543}));

    // On a wide screen the full-screen canvas stays centred: 1440 x 1080 in
    // 1920 x 1080, the picture in the middle of it.
    app::CSettingsStore::Write(settings::bCheckImagesFullscreen, 1);
    CSlideshowWnd& wide = MakeView({1920, 1080});
    EXPECT_EQ(wide.Layout().pictureRect, (saver::LayoutRect{240, 0, 1680, 1044})); // 1080 - 40 / 1.111
    EXPECT_EQ(wide.Painter()->Pictures().Picture().size(), QSize(1440, 1080));
    // Masking off the alpha byte: outside the centred canvas the screen stays black, while its
    // middle shows the picture.
    EXPECT_EQ(wide.Screen().pixel(100, 540) & 0xFFFFFF, 0u);
    EXPECT_NE(wide.Screen().pixel(960, 540) & 0xFFFFFF, 0u);
    EXPECT_EQ(wide.Painter()->DescriptionAnchor().x(), 1667); // trunc(240 + 1440 - 14 / 1.111)
}

TEST_F(SlideshowWndTest, PreviewHasAnArrowCursorAndTheBackgroundColourCanChange)
{
    CSlideshowWnd& v = MakeView({200, 150});
    EXPECT_FALSE(v.IsSaver());
    EXPECT_EQ(v.cursor().shape(), Qt::ArrowCursor);
    v.SetBackgroundColour(QColor(10, 20, 30));
    EXPECT_EQ(v.BackgroundColour(), QColor(10, 20, 30));
    // A saver view built directly also becomes the current view, even while the fixture's preview
    // still exists.
    CSlideshowWnd saverView(true);
    EXPECT_EQ(saverView.cursor().shape(), Qt::BlankCursor);
    EXPECT_EQ(CSlideshowWnd::GetCurrentView(), &saverView);
}

TEST_F(SlideshowWndTest, ShowPictureLoadsWithoutDescriptionAndSoundsFollowTheSetting)
{
    const auto paths = testsupport::WritePictureFolder(folder.path(), 2, QSize(400, 300));
    CSlideshowWnd& v = MakeView();
    // Shows one file directly, with no catalogue description.
    v.ShowPicture(paths[0]);
    EXPECT_TRUE(v.Painter()->Pictures().Loaded());
    EXPECT_EQ(v.Painter()->Description(), "");
    // The picture is in the window's pixels: the red square of pic0 at the box centre.
    const saver::LayoutRect inner = v.Layout().pictureInnerRect;
    const QRgb centre = v.Screen().pixel((inner.left + inner.right) / 2, (inner.top + inner.bottom) / 2);
    EXPECT_GT(qRed(centre), 150);
    EXPECT_LT(qGreen(centre), 100);

    std::vector<int> played;
    platform::SetSoundHook([&](int id) {
        played.push_back(id);
        return true;
    });
    // Played once. With sounds disabled, the second call never reaches the hook.
    v.PlayResourceSound(358);
    app::CSettingsStore::Write(settings::bCheckDisableSound, 1);
    v.PlayResourceSound(358);
    // Clears the hook so later tests use the normal sound path.
    platform::SetSoundHook({});
    EXPECT_EQ(played, std::vector<int>{358});
}

TEST_F(SlideshowWndTest, PreviewAndFullScreenViewsLiveSideBySide)
{
    const auto paths = testsupport::WritePictureFolder(folder.path(), 3);
    app::CSettingsStore::Write(settings::bCheckRandomOrder, 0);
    CSlideshowWnd& big = MakeView({1600, 1200});
    CSlideshowWnd small(false);
    small.resize(152, 112);
    small.Create();
    // The view created last is the current one.
    EXPECT_EQ(CSlideshowWnd::GetCurrentView(), &small);
    // Each view has its own layout, painter and sequence.
    EXPECT_EQ(big.Layout().tickerRect, (saver::LayoutRect{1190, 747, 1600, 848}));
    // 152x112 is wider than 4:3, so the height sets the scale: 1600 × 112 / 1200 = 149.3, giving a
    // 149-wide canvas.
    EXPECT_EQ(small.Layout().designSize, QSize(149, 112));
    big.ChangePicture();
    // Both views start at entry 1 of the same catalogue, and only big advances, to entry 2.
    EXPECT_EQ(big.State()->CurrentPicturePath(), paths[2]);
    EXPECT_EQ(small.State()->CurrentPicturePath(), paths[1]);
    // The 800x600 test pictures keep their size in the big box; in the small box they are scaled
    // down.
    EXPECT_EQ(big.Painter()->Pictures().Picture().size(), QSize(800, 600));
    EXPECT_LT(small.Painter()->Pictures().Picture().size().width(), 110);

    // A view grown after its creation keeps its layout and paints the rest in
    // its background colour.
    small.SetBackgroundColour(QColor(10, 200, 30));
    small.resize(300, 200);
    const QImage shot = small.grab().toImage();
    // (250,150) lies outside the 149x112 layout, so it shows the background colour.
    EXPECT_EQ(shot.pixel(250, 150), qRgb(10, 200, 30));
    EXPECT_EQ(small.Layout().designSize, QSize(149, 112));
}

TEST_F(SlideshowWndTest, ClockRepaintsOnlyItsRectangleEachMinute)
{
    CSlideshowWnd& off = MakeView({1024, 768});
    // Before bShowClock is written here, the clock timer is not armed.
    EXPECT_FALSE(off.Timers().IsActive(CSlideshowWnd::kTimerClock));

    app::CSettingsStore::Write(settings::bShowClock, 1);
    CSlideshowWnd& v = MakeView({1024, 768});
    ASSERT_TRUE(v.Timers().IsActive(CSlideshowWnd::kTimerClock));
    EXPECT_GT(v.Timers().Period(CSlideshowWnd::kTimerClock), 0);
    // The first tick comes at most a minute plus 20 ms later.
    EXPECT_LE(v.Timers().Period(CSlideshowWnd::kTimerClock), 60020);

    const QRect clock = v.Painter()->ClockRect();
    ASSERT_FALSE(clock.isEmpty());
    EXPECT_GT(testsupport::CountBrightPixels(v.Screen(), clock, 150), 0);
    // The screen is painted white so that any redrawn pixel stands out against it.
    v.Screen().fill(Qt::white);
    v.OnTimer(CSlideshowWnd::kTimerClock);
    EXPECT_TRUE(v.Timers().IsActive(CSlideshowWnd::kTimerClock));
    // The clock's rectangle is drawn afresh (weave and grey figures), the rest
    // of the screen is left alone.
    EXPECT_LT(testsupport::CountBrightPixels(v.Screen(), clock, 250), clock.width() * clock.height() / 2);
    EXPECT_GT(testsupport::CountBrightPixels(v.Screen(), clock, 150), 0);
    const QRect all = v.Screen().rect();
    // Every pixel outside the clock rectangle is still white: the count equals the area outside
    // the clock plus the bright pixels inside it.
    EXPECT_EQ(testsupport::CountBrightPixels(v.Screen(), all, 250),
              all.width() * all.height() - clock.width() * clock.height()
                  + testsupport::CountBrightPixels(v.Screen(), clock, 250));
}
