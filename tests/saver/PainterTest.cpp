#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include <QFontMetrics>

#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "image/PLAnyBmp.h"
#include "image/PLAnyPicDecoder.h"
#include "image/PLCompose.h"
#include "online/CTickerContent.h"
#include "saver/BitmapOps.h"
#include "saver/PictureOps.h"
#include "support/TempDir.h"
#include "util/Random.h"
#include "SaverFixtures.h"

using saver::CPanelFader;
using State = saver::CPanelFader::PanelState;
namespace settings = app::Settings;

namespace {

class PainterTest : public testsupport::PainterFixture {
protected:
    static online::CTickerContent FilledTicker()
    {
        online::CTickerContent ticker;
        ticker.AddItem({"Pole position in the rain", "The qualifying ended under heavy rain.",
                        "http://news.example/1", "09/12/2026"});
        ticker.AddItem({"Second headline", "Body two", "http://news.example/2", "10/12/2026"});
        online::CWeatherRecord weather;
        weather.station = "Monza";
        weather.clouds = "cloudy";
        weather.temp = "18 C";
        weather.humidity = "80 %";
        weather.wind = "SW";
        weather.windSpeed = "12 km/h";
        weather.time = "14:00";
        ticker.SetWeather(weather);
        return ticker;
    }
};

}

TEST_F(PainterTest, BackgroundIsTheArtworkWithItsMaskCentredOnBlack)
{
    app::CSettingsStore::Write(settings::bFillWideScreens, 0);
    MakePainter({1280, 1024});
    EXPECT_TRUE(services.messages.empty());
    const QImage& bg = painter->Background();
    ASSERT_EQ(bg.size(), QSize(1280, 1024));
    // The 1280 x 960 artwork sits 32 rows down; above it is opaque black.
    EXPECT_EQ(bg.pixel(640, 10) & 0xFFFFFF, 0u);
    // The mask is 255 in the picture box and 0 in the frame.
    const auto alphaAt = [&](int x, int y) { return qAlpha(reinterpret_cast<const QRgb*>(bg.constScanLine(y))[x]); };
    EXPECT_EQ(alphaAt(layout.pictureInnerRect.left + 100, layout.pictureInnerRect.top + 100), 255);
    EXPECT_EQ(alphaAt(layout.tickerRect.left + 10, layout.tickerRect.top + 10), 0);
    // The artwork is not black everywhere in the frame.
    EXPECT_NE(bg.pixel(layout.newsPanelRect.left + 300, layout.newsPanelRect.top + 100) & 0xFFFFFF, 0u);
    EXPECT_EQ(painter->TickerBoxPicture().size(), QSize(layout.tickerRect.width(), layout.tickerRect.height()));
    EXPECT_EQ(painter->StripPicture().size(), QSize(layout.bottomStrip.width(), layout.bottomStrip.height()));
}

TEST_F(PainterTest, TinyWindowsStillGetTheirPicturesWithoutAnError)
{
    // A preview host may be a single pixel: the scaled artwork, ticker box and
    // strip then round to nothing and must not end the program.
    for (const QSize size : {QSize(1, 1), QSize(3, 2)}) {
        MakePainter(size);
        EXPECT_TRUE(services.messages.empty()) << size.width() << " x " << size.height();
        EXPECT_EQ(painter->Background().size(), size);
    }
}

TEST_F(PainterTest, FontsTakeTheirFacesAndScaledHeights)
{
    MakePainter({1024, 768});
    EXPECT_EQ(painter->BodyFont().pixelSize(), 11); // 18 / 1.5625
    EXPECT_EQ(painter->SmallFont().pixelSize(), 9); // 15 / 1.5625
    EXPECT_EQ(painter->HeadlineFont().weight(), QFont::Bold);
    EXPECT_EQ(painter->BodyFont().family(), "Arial");
    EXPECT_EQ(painter->HeadlineFont().family(), "Verdana");
}

TEST_F(PainterTest, FittedSizeFollowsTheSettings)
{
    struct Case {
        const char* name;
        QSize picture;
        int ifNeeded;
        int limit20;
        QSize expected;
    };
    const QSize box(1086, 748);
    const Case cases[] = {
        {"small, never enlarged", {400, 300}, 0, 1, {400, 300}},
        {"enlarged by at most 20 %", {400, 300}, 1, 1, {480, 360}},
        {"enlarged to the box", {400, 300}, 1, 0, {997, 748}},
        {"exact size untouched", {1086, 748}, 1, 0, {1086, 748}},
        {"too wide: both sides shrink", {2172, 700}, 0, 1, {1086, 350}},
        {"too tall: both sides shrink", {500, 1496}, 0, 1, {250, 748}},
        {"a sliver keeps one pixel", {8000, 2}, 0, 1, {1086, 1}},
        {"the limiting side fills the box exactly", {4227, 2000}, 0, 1, {1086, 513}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::CSettingsStore::Write(settings::bCheckImagesIfNeeded, c.ifNeeded);
        app::CSettingsStore::Write(settings::bCheckStretchImagesOnly20Percent, c.limit20);
        EXPECT_EQ(saver::CPictureLoader::FittedSize(c.picture, box), c.expected);
    }
}

TEST_F(PainterTest, LoadPictureComposesIntoTheFrameAndKeepsThePreviousOneOnFailure)
{
    MakePainter({1600, 1200});
    const std::string good = folder.file("good.jpg");
    testsupport::WriteJpeg(good, 400, 300);
    EXPECT_FALSE(painter->LoadPicture(good, "Start in Monza")); // normal layout answers false
    EXPECT_TRUE(painter->Pictures().Loaded());
    EXPECT_EQ(painter->Pictures().Picture().size(), QSize(400, 300));
    // Larger pictures are fitted while decoding, with the pixels of a decode
    // followed by the bilinear resize.
    const std::string large = folder.file("large.jpg");
    testsupport::WriteJpeg(large, 2172, 1000);
    painter->LoadPicture(large, "");
    EXPECT_EQ(painter->Pictures().Picture().size(), QSize(1086, 500));
    PLAnyPicDecoder decoder;
    PLAnyBmp whole;
    decoder.DecodeFromFile(large, whole, 32);
    PLAnyBmp fitted;
    saver::ResizeBilinear(whole, fitted, 1086, 500);
    // In the normal layout the picture is composed into the frame in its own
    // pixels: each is the fitted pixel through the background's mask there.
    const QImage expected = saver::ImageView(fitted);
    const saver::LayoutRect& box = layout.pictureInnerRect;
    const QPoint at(box.left + (box.width() - 1086) / 2, box.top + (box.height() - 500) / 2);
    for (const QPoint p : {QPoint(0, 0), QPoint(543, 250), QPoint(1085, 499), QPoint(300, 77)}) {
        const QRgb picture = expected.pixel(p);
        // The mask is the background's raw alpha byte (pixel() reports RGB32 as opaque).
        const QRgb back = reinterpret_cast<const QRgb*>(painter->Background().constScanLine(at.y() + p.y()))[at.x() + p.x()];
        const int a = static_cast<int>(back >> 24);
        const auto mix = [a](int over, int under) { return (over * a + under * (255 - a)) >> 8; };
        const QRgb composed = painter->Pictures().Picture().pixel(p);
        EXPECT_EQ(qRed(composed), mix(qRed(picture), qRed(back)));
        EXPECT_EQ(qGreen(composed), mix(qGreen(picture), qGreen(back)));
        EXPECT_EQ(qBlue(composed), mix(qBlue(picture), qBlue(back)));
    }
    painter->LoadPicture(good, "Start in Monza");

    painter->DrawPicture(host->screen, host->screen.rect(), online::CTickerContent());
    // Centred in the inner box: left = 57 + (1086 - 400) / 2, top = 51 + (748 - 300) / 2.
    const QPoint topLeft(57 + 343, 51 + 224);
    EXPECT_EQ(painter->DescriptionAnchor(), QPoint(topLeft.x() + 400 - 14, topLeft.y() + 300 - 28));
    // The centre square's colour shows through the mask (times 255 / 256).
    const QRgb centre = host->screen.pixel(topLeft + QPoint(200, 150));
    EXPECT_NEAR(qRed(centre), 199, 4);
    EXPECT_NEAR(qGreen(centre), 59, 4);

    // A missing file changes nothing.
    EXPECT_FALSE(painter->LoadPicture(folder.file("gone.jpg"), "x"));
    EXPECT_FALSE(painter->Pictures().Loaded());
    EXPECT_EQ(painter->Description(), "Start in Monza");

    // A file that is no picture is deleted from the image folder; the picture
    // stays, and with it its description.
    const std::string garbage = folder.file("garbage.jpg");
    testsupport::WriteFile(garbage, std::string("\xFF\xD8\xFF garbage", 11));
    EXPECT_FALSE(painter->LoadPicture(garbage, "broken"));
    EXPECT_FALSE(std::filesystem::exists(garbage));
    EXPECT_EQ(painter->Pictures().Picture().size(), QSize(400, 300));
    EXPECT_EQ(painter->Description(), "Start in Monza");

    // ... but never a file outside the image folder.
    testsupport::TempDir elsewhere;
    const std::string outside = elsewhere.file("notmine.jpg");
    testsupport::WriteFile(outside, "not a picture");
    EXPECT_FALSE(painter->LoadPicture(outside, ""));
    EXPECT_TRUE(std::filesystem::exists(outside));
}

// The picture is composed into the frame band by band while it is decoded: every
// pixel equals the background composed with the whole fitted picture, and a
// picture that fails after its rows were composed leaves the frame on screen as
// it was.
TEST_F(PainterTest, ComposedWhileDecodingEqualsComposingTheWholePicture)
{
    MakePainter({1600, 1200});
    const std::string large = folder.file("large.jpg");
    testsupport::WriteJpeg(large, 2172, 1000);
    const std::string jpeg = testsupport::ReadFile(large);
    painter->LoadPicture(large, "");
    ASSERT_EQ(painter->Pictures().Picture().size(), QSize(1086, 500));

    PLAnyBmp whole;
    PLAnyPicDecoder().DecodeFromFile(large, whole, 32);
    PLAnyBmp fitted;
    saver::ResizeBilinear(whole, fitted, 1086, 500);
    const saver::LayoutRect& inner = layout.pictureInnerRect;
    const QPoint at(inner.left + (inner.width() - 1086) / 2, inner.top + (inner.height() - 500) / 2);
    PLAnyBmp composite;
    composite.Create(1086, 500, 32, true, false);
    QImage compositeView = saver::ImageView(composite);
    saver::CopyRect(painter->Background(), QRect(at, QSize(1086, 500)), compositeView, QPoint(0, 0));
    PLComposeThroughAlpha(composite, fitted, 0, 0);

    const QRect frame(at, QSize(1086, 500));
    painter->DrawPicture(host->screen, host->screen.rect(), online::CTickerContent());
    EXPECT_EQ(host->screen.copy(frame), compositeView);

    // A second start of scan in the middle of the data: libjpeg fails at the end
    // of the picture, after all its rows were composed.
    std::string broken = jpeg;
    const std::size_t sos = broken.find("\xFF\xDA");
    ASSERT_NE(sos, std::string::npos);
    const std::size_t header = 2 + (static_cast<uint8_t>(broken[sos + 2]) << 8 | static_cast<uint8_t>(broken[sos + 3]));
    std::size_t middle = sos + header + (broken.size() - sos - header) / 2;
    while (broken[middle - 1] == '\xFF')
        ++middle;
    broken.insert(middle, broken.substr(sos, header));
    const std::string brokenPath = folder.file("broken.jpg");
    testsupport::WriteFile(brokenPath, broken);
    EXPECT_FALSE(painter->LoadPicture(brokenPath, ""));
    EXPECT_FALSE(painter->Pictures().Loaded());
    host->screen.fill(Qt::black);
    painter->DrawPicture(host->screen, host->screen.rect(), online::CTickerContent());
    EXPECT_EQ(host->screen.copy(frame), compositeView);
}

TEST_F(PainterTest, DescriptionIsDroppedWhenWiderThanThePictureAndMargin)
{
    MakePainter({1600, 1200});
    const QFontMetrics metrics(painter->HeadlineFont());
    // A text whose width is picture width + 14 - 1 is drawn, one of +14 or more is not.
    std::string text = "Start";
    while (metrics.horizontalAdvance(QString::fromStdString(text)) < 120)
        text += "i";
    const int textWidth = metrics.horizontalAdvance(QString::fromStdString(text));
    for (int delta : {1, 0}) {
        SCOPED_TRACE(delta);
        const int pictureWidth = textWidth - 14 + delta;
        const std::string path = folder.file("w" + std::to_string(pictureWidth) + ".jpg");
        testsupport::WriteJpeg(path, pictureWidth, 80, QColor(30, 30, 30));
        painter->LoadPicture(path, text);
        host->screen.fill(Qt::black);
        painter->DrawPicture(host->screen, host->screen.rect(), online::CTickerContent());
        const QImage before = host->screen.copy();
        painter->DrawDescription(host->screen, host->screen.rect());
        EXPECT_EQ(host->screen != before, delta == 1);
    }
}

TEST_F(PainterTest, NewsPanelShowsTheItemAndTheKeyHintsTheFirstTime)
{
    MakePainter({1600, 1200});
    online::CTickerContent ticker = FilledTicker();
    painter->BuildNewsPanel(ticker);
    EXPECT_EQ(ticker.GetCurrentLink(), "http://news.example/1");
    EXPECT_TRUE(host->flags & saver::kKeyHintsDrawn);
    const saver::CFadePanel* news = painter->Panels().GetPanel(CPanelFader::kNewsPanel);
    ASSERT_NE(news, nullptr);
    EXPECT_EQ(news->size(), QSize(890, 257));
    // Built with alpha 0: the result is the background, no fade has run.
    EXPECT_TRUE(news->HasResult());
    EXPECT_EQ(news->ResultAlpha(), 0);
    EXPECT_FALSE(painter->Panels().PanelDrawn(CPanelFader::kNewsPanel));
    // White text: the headline at (70, 60) and the hints near the bottom.
    EXPECT_GT(testsupport::CountBrightPixels(news->Pixels(), QRect(70, 60, 300, 24)), 20);
    EXPECT_GT(testsupport::CountBrightPixels(news->Pixels(), QRect(70, 257 - 38, 300, 34)), 20);

    // Later panels show the hints in about one case in five.
    util::Random::Seed(2026);
    int withHints = 0;
    for (int i = 0; i < 100; ++i) {
        painter->BuildNewsPanel(ticker);
        if (testsupport::CountBrightPixels(news->Pixels(), QRect(70, 257 - 38, 300, 34)) > 20)
            ++withHints;
    }
    EXPECT_GE(withHints, 10);
    EXPECT_LE(withHints, 32);

    // Without any item: the strip alone.
    online::CTickerContent empty;
    painter->BuildNewsPanel(empty);
    EXPECT_EQ(testsupport::CountBrightPixels(news->Pixels(), QRect(70, 60, 300, 24)), 0);
}

TEST_F(PainterTest, WeatherHeadlineIsTheStationAloneWithoutCloudsAndTemperature)
{
    MakePainter({1600, 1200});
    online::CTickerContent ticker = FilledTicker();
    painter->BuildWeatherPanel(ticker);
    const saver::CFadePanel* weather = painter->Panels().GetPanel(CPanelFader::kWeatherPanel);
    ASSERT_NE(weather, nullptr);
    const auto rightmostTextPixel = [&] {
        const QImage& px = weather->Pixels();
        for (int x = px.width() - 200; x >= 45; --x)
            for (int y = 60; y < 84; ++y)
                if (qRed(px.pixel(x, y)) > 200 && qGreen(px.pixel(x, y)) > 200 && qBlue(px.pixel(x, y)) > 200)
                    return x;
        return 0;
    };
    const int full = rightmostTextPixel();
    const QFontMetrics metrics(painter->HeadlineFont());
    EXPECT_NEAR(full, 45 + metrics.horizontalAdvance("Monza: cloudy 18 C"), 6);

    online::CWeatherRecord bare = *ticker.GetWeather();
    bare.clouds.clear();
    bare.temp.clear();
    ticker.SetWeather(bare);
    painter->BuildWeatherPanel(ticker);
    EXPECT_NEAR(rightmostTextPixel(), 45 + metrics.horizontalAdvance("Monza"), 6);
}

TEST_F(PainterTest, FadesFollowTheirCurvesAndStates)
{
    EXPECT_EQ(CPanelFader::FadeInAlpha(0.0), 0);
    EXPECT_EQ(CPanelFader::FadeInAlpha(0.5), 191); // 63.75 + 95.625 + 31.875
    EXPECT_EQ(CPanelFader::FadeInAlpha(1.0), 255);
    EXPECT_EQ(CPanelFader::FadeOutAlpha(0.5), 63);
    EXPECT_EQ(CPanelFader::FadeOutAlpha(1.0), 0);

    MakePainter({1600, 1200});
    online::CTickerContent ticker = FilledTicker();
    painter->BuildNewsPanel(ticker);
    painter->BuildWeatherPanel(ticker);
    const auto news = CPanelFader::kNewsPanel;

    // Without a selected panel a fade does nothing but report its end.
    int done = 0;
    painter->Panels().FadeIn([&] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(painter->Panels().IsFading());

    painter->Panels().SelectPanel(news);
    painter->Panels().FadeIn([&] { ++done; });
    EXPECT_TRUE(painter->Panels().IsFading());
    EXPECT_EQ(painter->Panels().GetPanelState(news), State::FadingIn);
    EXPECT_TRUE(painter->Panels().PanelDrawn(news));
    painter->Panels().FadeFrame(400);
    EXPECT_EQ(painter->Panels().FadeAlpha(), 191);
    EXPECT_EQ(painter->Panels().GetPanelState(news), State::FadingIn);
    painter->Panels().FadeFrame(900);
    EXPECT_EQ(painter->Panels().GetPanelState(news), State::Shown);
    EXPECT_EQ(painter->Panels().FadeAlpha(), 255);
    EXPECT_FALSE(painter->Panels().IsFading());
    EXPECT_EQ(done, 2);
    // The blend reached the screen at the panel's place.
    EXPECT_EQ(host->changed.back(), QRect(0, 943, 890, 257));
    EXPECT_EQ(host->screen.pixel(100, 1100), painter->Panels().GetPanel(news)->Result().pixel(100, 157));

    // Fading in a shown panel does nothing.
    painter->Panels().FadeIn([&] { ++done; });
    EXPECT_EQ(done, 3);
    EXPECT_FALSE(painter->Panels().IsFading());

    painter->Panels().FadeOut([&] { ++done; });
    EXPECT_EQ(painter->Panels().GetPanelState(news), State::FadingOut);
    painter->Panels().FadeFrame(400);
    EXPECT_EQ(painter->Panels().FadeAlpha(), 63);
    // Alpha reaches 0 before the full duration: the panel is hidden then.
    painter->Panels().FadeFrame(760);
    EXPECT_EQ(painter->Panels().GetPanelState(news), State::Hidden);
    EXPECT_EQ(done, 4);
    // The drawn flag stays: background repaints draw the fully faded panel,
    // which equals the background (times 255 / 256).
    EXPECT_TRUE(painter->Panels().PanelDrawn(news));
}

// With motion reduced a fade is its last frame only: the panel is there (or
// gone) before the call returns, drawn once, and no frame timer runs.
TEST_F(PainterTest, ReducedMotionShowsAndHidesPanelsWithoutFading)
{
    MakePainter({1600, 1200});
    online::CTickerContent ticker = FilledTicker();
    painter->BuildNewsPanel(ticker);
    painter->BuildWeatherPanel(ticker);
    CPanelFader& panels = painter->Panels();
    panels.SetMotionReduced(true);
    const QRect weatherRect(890, 943, 710, 257);

    int done = 0;
    panels.SelectPanel(CPanelFader::kWeatherPanel);
    host->changed.clear();
    panels.FadeIn([&] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(panels.IsFading());
    EXPECT_EQ(panels.GetPanelState(CPanelFader::kWeatherPanel), State::Shown);
    EXPECT_TRUE(panels.PanelDrawn(CPanelFader::kWeatherPanel));
    EXPECT_EQ(panels.FadeAlpha(), 255);
    ASSERT_EQ(host->changed, std::vector<QRect>{weatherRect});
    const QImage shown = host->screen.copy(weatherRect);
    // The same pixels as the last frame of a real fade.
    EXPECT_EQ(shown, panels.GetPanel(CPanelFader::kWeatherPanel)->Result());
    QImage expected = painter->Background().copy(weatherRect);
    saver::BlendOver(panels.GetPanel(CPanelFader::kWeatherPanel)->Pixels(), 255, expected);
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));

    host->changed.clear();
    panels.FadeOut([&] { ++done; });
    EXPECT_EQ(done, 2);
    EXPECT_FALSE(panels.IsFading());
    EXPECT_EQ(panels.GetPanelState(CPanelFader::kWeatherPanel), State::Hidden);
    EXPECT_EQ(host->changed, std::vector<QRect>{weatherRect});
    EXPECT_EQ(panels.FadeAlpha(), 0);

    // Switched back, the next fade runs over its frames again.
    panels.SetMotionReduced(false);
    panels.FadeIn();
    EXPECT_TRUE(panels.IsFading());
    EXPECT_EQ(panels.GetPanelState(CPanelFader::kWeatherPanel), State::FadingIn);
}

TEST_F(PainterTest, ActivitySweepsTheLowerHalfInTenSteps)
{
    MakePainter({1600, 1200});
    const saver::LayoutRect ticker = layout.tickerRect;
    painter->ActivityStep(true);
    EXPECT_EQ(painter->ActivityCounter(), 0);
    EXPECT_EQ(host->changed.back(), ticker.toQRect());
    EXPECT_EQ(host->screen.pixel(ticker.left + 5, ticker.top + 5),
              painter->TickerBoxPicture().pixel(5, 5));

    painter->ActivityStep(false); // n = 0: the lower half is repainted
    ASSERT_EQ(host->repainted.size(), 1u);
    EXPECT_EQ(host->repainted[0], QRect(ticker.left, ticker.top + 50, 410, 51));
    for (int n = 1; n <= 10; ++n) {
        painter->ActivityStep(false);
        const QRect lit = host->changed.back();
        EXPECT_EQ(lit.left(), ticker.left);
        EXPECT_EQ(lit.width(), layout.activitySteps[static_cast<std::size_t>(n - 1)] - ticker.left);
    }
    EXPECT_EQ(host->changed.back().width(), 410);
    EXPECT_EQ(painter->ActivityCounter(), 0);
}

TEST_F(PainterTest, StatusLineInBothLayouts)
{
    MakePainter({1600, 1200});
    painter->DrawStatusText("Downloading picture 3 of 7");
    EXPECT_EQ(host->changed.back(), layout.statusRect.toQRect());
    EXPECT_GT(testsupport::CountBrightPixels(host->screen, layout.statusRect.toQRect(), 190), 10);

    app::CSettingsStore::Write(settings::bCheckImagesFullscreen, 1);
    painter->DrawStatusText("Connection failed");
    const QRect band = host->changed.back();
    EXPECT_EQ(band.left(), 0);
    EXPECT_EQ(band.bottom(), 1199);
    EXPECT_EQ(band.width(), 1600);
    EXPECT_GT(testsupport::CountBrightPixels(host->screen, band, 190), 10);
}

// A text wider than the line keeps its start and loses its end: the start of a
// long host-not-resolved error is what tells the reader what happened.
TEST_F(PainterTest, ALongStatusTextKeepsItsStartInBothLayouts)
{
    // Wide letters first, then so many blanks that only an elided text shows them.
    const std::string text = "MMMMMMMMMMMMMMMMMMMM" + std::string(400, ' ') + ".";
    for (const bool fullScreen : {false, true}) {
        SCOPED_TRACE(fullScreen ? "full screen" : "framed");
        app::CSettingsStore::Write(settings::bCheckImagesFullscreen, fullScreen ? 1 : 0);
        MakePainter({1600, 1200});
        painter->DrawStatusText(text);
        const QRect line = host->changed.back();
        const QRect leftHalf(line.left(), line.top(), line.width() / 2, line.height());
        EXPECT_GT(testsupport::CountBrightPixels(host->screen, leftHalf, 190), 40);
        // Nothing is drawn outside the line's margins.
        if (fullScreen) {
            EXPECT_EQ(testsupport::CountBrightPixels(host->screen, QRect(0, line.top(), 20, line.height()), 190), 0);
        }
    }
}

TEST_F(PainterTest, FullScreenPictureStandsOnBlackWithTheWeatherCaptionUnderIt)
{
    app::CSettingsStore::Write(settings::bCheckImagesFullscreen, 1);
    MakePainter({1600, 1200});
    const std::string path = folder.file("wide.jpg");
    testsupport::WriteJpeg(path, 3200, 1800);
    EXPECT_TRUE(painter->LoadPicture(path, ""));
    EXPECT_EQ(painter->Pictures().Picture().size(), QSize(1600, 900));

    host->screen.fill(Qt::white);
    painter->EraseBackground(host->screen, host->screen.rect());
    EXPECT_EQ(host->screen.pixel(5, 5) & 0xFFFFFF, 0u);

    online::CTickerContent ticker;
    painter->DrawPicture(host->screen, host->screen.rect(), ticker);
    const int y0 = (1200 - 900) / 2 - 50;
    EXPECT_EQ(painter->DescriptionAnchor(), QPoint(1600 - 14, y0 + 900 - 28));
    const QRect caption(0, y0 + 900, 1600, 1200 - (y0 + 900));
    EXPECT_EQ(testsupport::CountBrightPixels(host->screen, caption, 190), 0);

    ticker = FilledTicker();
    painter->DrawPicture(host->screen, host->screen.rect(), ticker);
    EXPECT_GT(testsupport::CountBrightPixels(host->screen, caption, 190), 50);
}

TEST_F(PainterTest, TinyPreviewWindowStillPaints)
{
    MakePainter({152, 112});
    EXPECT_GE(painter->BodyFont().pixelSize(), 1);
    const std::string path = folder.file("p.jpg");
    testsupport::WriteJpeg(path, 640, 480);
    painter->LoadPicture(path, "Preview");
    painter->DrawPicture(host->screen, host->screen.rect(), FilledTicker());
    painter->DrawDescription(host->screen, host->screen.rect());
    painter->DrawStatusText("status");
    for (int i = 0; i < 12; ++i)
        painter->ActivityStep(i == 0);
    EXPECT_TRUE(services.messages.empty());
}
