#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <QTransform>

#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "saver/BackgroundFill.h"
#include "saver/CSlideshowPainter.h"
#include "SaverFixtures.h"

namespace settings = app::Settings;

namespace {

class WideScreenFillTest : public testsupport::PainterTestBase {
protected:
    // The background a painter builds for a window of `size` with the fill set
    // or not; `canvas` receives where the artwork lies.
    QImage Background(QSize size, bool fill, QRect* canvas = nullptr)
    {
        app::CSettingsStore::Write(settings::bFillWideScreens, fill ? 1 : 0);
        const saver::CScreenLayout layout = testsupport::LayoutFor(size);
        testsupport::FakePainterHost host(size);
        const saver::CSlideshowPainter painter(layout, size, host);
        if (canvas)
            *canvas = painter.CanvasRect();
        return painter.Background().copy();
    }
};

// True when `rect` holds the same bytes, alpha included, in both images.
bool SameBytes(const QImage& a, const QImage& b, const QRect& rect)
{
    const auto bytes = static_cast<std::size_t>(rect.width()) * 4;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        if (std::memcmp(a.constScanLine(y) + rect.left() * 4, b.constScanLine(y) + rect.left() * 4, bytes) != 0)
            return false;
    }
    return true;
}

int BlackPixels(const QImage& image, const QRect& rect)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == 0;
    return count;
}

// The mean colour difference between columns x0 and x1 over rows [top, bottom].
double ColumnStep(const QImage& image, int x0, int x1, int top, int bottom)
{
    double sum = 0.0;
    for (int y = top; y <= bottom; ++y) {
        const QRgb a = image.pixel(x0, y);
        const QRgb b = image.pixel(x1, y);
        sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    }
    return sum / (3.0 * (bottom - top + 1));
}

// The mean step between neighbouring columns of [x0, x0 + count] over the rows.
double MeanColumnStep(const QImage& image, int x0, int count, int top, int bottom)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += ColumnStep(image, x0 + i, x0 + i + 1, top, bottom);
    return sum / count;
}

QImage Transposed(const QImage& image)
{
    return image.transformed(QTransform(0, 1, 1, 0, 0, 0));
}

// The median over rows [top, bottom] of each row's mean step between
// neighbouring columns of [x0, x0 + count]: how much texture most rows show,
// whatever panels or labels the others hold.
double MedianRowStep(const QImage& image, int x0, int count, int top, int bottom)
{
    std::vector<double> steps;
    for (int y = top; y <= bottom; ++y)
        steps.push_back(MeanColumnStep(image, x0, count, y, y));
    std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() / 2), steps.end());
    return steps[steps.size() / 2];
}

// The largest of the steps between neighbouring columns of [x0, x0 + count].
double LargestColumnStep(const QImage& image, int x0, int count, int top, int bottom)
{
    double largest = 0.0;
    for (int i = 0; i < count; ++i)
        largest = std::max(largest, ColumnStep(image, x0 + i, x0 + i + 1, top, bottom));
    return largest;
}

// Checks the seams of the left and right bands beside `canvas`, if any. The
// weave's own steps between neighbouring columns vary over its period, and a
// seam may fall on any of them: the step across each seam is to be no larger
// than the largest step over the artwork's first (or last) 32 columns. Where
// the edge shows texture, the band carries it too: it is no smear of the edge.
void ExpectSeamlessSides(const QImage& image, const QRect& canvas, const char* what)
{
    constexpr int kPeriod = 32;
    constexpr double kSeamTolerance = 1.25;
    const int top = canvas.top();
    const int bottom = canvas.bottom();
    if (canvas.left() > kPeriod) {
        const double largest = LargestColumnStep(image, canvas.left(), kPeriod, top, bottom);
        const double inside = MedianRowStep(image, canvas.left(), kPeriod, top, bottom);
        const double seam = ColumnStep(image, canvas.left() - 1, canvas.left(), top, bottom);
        const double band = MedianRowStep(image, canvas.left() - kPeriod - 1, kPeriod, top, bottom);
        EXPECT_LE(seam, largest * kSeamTolerance) << what << ": left seam";
        if (inside > 0.5) {
            EXPECT_GE(band, inside * 0.5) << what << ": left band";
        }
    }
    if (image.width() - 1 - canvas.right() > kPeriod) {
        const double largest = LargestColumnStep(image, canvas.right() - kPeriod, kPeriod, top, bottom);
        const double inside = MedianRowStep(image, canvas.right() - kPeriod, kPeriod, top, bottom);
        const double seam = ColumnStep(image, canvas.right(), canvas.right() + 1, top, bottom);
        const double band = MedianRowStep(image, canvas.right() + 1, kPeriod, top, bottom);
        EXPECT_LE(seam, largest * kSeamTolerance) << what << ": right seam";
        if (inside > 0.5) {
            EXPECT_GE(band, inside * 0.5) << what << ": right band";
        }
    }
}

}

TEST_F(WideScreenFillTest, CanvasKeepsEveryPixelAndTheBandsContinueTheArtwork)
{
    for (const QSize size : {QSize(1920, 1080), QSize(2560, 1080), QSize(1280, 1024)}) {
        const std::string name = std::to_string(size.width()) + " x " + std::to_string(size.height());
        QRect canvas;
        const QImage bars = Background(size, false, &canvas);
        const QImage filled = Background(size, true);
        ASSERT_FALSE(canvas.isEmpty()) << name;
        ASSERT_LT(canvas.width() * canvas.height(), size.width() * size.height()) << name;

        EXPECT_TRUE(SameBytes(bars, filled, canvas)) << name;
        const QRegion outside = QRegion(filled.rect()).subtracted(canvas);
        for (const QRect& band : outside) {
            EXPECT_EQ(BlackPixels(bars, band), band.width() * band.height()) << name;
            EXPECT_EQ(BlackPixels(filled, band), 0) << name;
        }
        ExpectSeamlessSides(filled, canvas, name.c_str());
        ExpectSeamlessSides(Transposed(filled), Transposed(filled).rect().intersected(
                                                    QRect(canvas.top(), canvas.left(), canvas.height(), canvas.width())),
                            (name + " above and below").c_str());
    }
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(WideScreenFillTest, PortraitAndFourByThreeScreensStayAsTheyAre)
{
    for (const QSize size : {QSize(1024, 768), QSize(800, 600), QSize(1080, 1920), QSize(600, 800)}) {
        const QImage bars = Background(size, false);
        const QImage filled = Background(size, true);
        EXPECT_TRUE(SameBytes(bars, filled, bars.rect())) << size.width() << " x " << size.height();
    }
}

TEST_F(WideScreenFillTest, FillRepeatsAPeriodicTextureExactlyAndStaysInsideTheImage)
{
    // A canvas of a diagonal weave that repeats every 4 pixels both ways, in
    // phase with the canvas corner: continued on every side, the weave goes on
    // unbroken.
    const auto weave = [](int x, int y) {
        const int v = 40 + 12 * (((x + 2 * y) % 4 + 4) % 4);
        return qRgb(v, v + 5, v + 9);
    };
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::black);
    const QRect canvas(12, 6, 16, 16);
    for (int y = canvas.top(); y <= canvas.bottom(); ++y)
        for (int x = canvas.left(); x <= canvas.right(); ++x)
            image.setPixel(x, y, weave(x - canvas.left(), y - canvas.top()));
    const QImage before = image.copy();

    saver::BackgroundTexture texture;
    texture.period = 4.0;
    texture.edgeDepth = 3;
    texture.poolRadius = 2;
    saver::ContinueBeyondCanvas(image, canvas, texture);

    EXPECT_TRUE(SameBytes(before, image, canvas));
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            wrong += image.pixel(x, y) != weave(x - canvas.left(), y - canvas.top());
    EXPECT_EQ(wrong, 0);

    // A canvas outside the image leaves it alone; a canvas of one pixel, too
    // small for a period, spreads its colour.
    QImage edge(10, 4, QImage::Format_RGB32);
    edge.fill(qRgb(90, 90, 90));
    saver::ContinueBeyondCanvas(edge, QRect(-5, -5, 3, 3), texture);
    EXPECT_EQ(BlackPixels(edge, edge.rect()), 0);
    edge.fill(Qt::black);
    edge.setPixel(4, 1, qRgb(90, 100, 110));
    saver::ContinueBeyondCanvas(edge, QRect(4, 1, 1, 1), texture);
    for (int y = 0; y < edge.height(); ++y)
        for (int x = 0; x < edge.width(); ++x)
            EXPECT_EQ(edge.pixel(x, y), qRgb(90, 100, 110)) << x << "," << y;
}

TEST_F(WideScreenFillTest, LitTickerBoxContinuesToTheScreenEdgeAndGoesOutWithIt)
{
    // The lit box is lighter than the artwork's box: lit, its right end meets
    // its own continuation, not the artwork's.
    const QSize size(1920, 1080);
    const saver::CScreenLayout layout = testsupport::LayoutFor(size);
    testsupport::FakePainterHost host(size);
    saver::CSlideshowPainter painter(layout, size, host);
    painter.BuildTickerPictures();
    host.screen = painter.Background().copy();
    painter.ActivityStep(true);

    const saver::LayoutRect& ticker = layout.tickerRect;
    const QRect area = painter.TickerArea();
    EXPECT_EQ(area, QRect(QPoint(ticker.left, ticker.top), QPoint(size.width() - 1, ticker.bottom - 1)));
    EXPECT_EQ(host.changed.back(), area);
    const int top = ticker.top + 2;
    const int bottom = ticker.bottom - 3;
    const double inside = MeanColumnStep(host.screen, ticker.right - 5, 3, top, bottom);
    const double seam = ColumnStep(host.screen, ticker.right - 1, ticker.right, top, bottom);
    EXPECT_LE(seam, inside * 1.5 + 0.5);
    // The continuation is the lit box's: its rows differ from the background's.
    // The box is a smooth panel: its rows go on without any pattern.
    EXPECT_FALSE(SameBytes(host.screen, painter.Background(),
                           QRect(ticker.right + 10, ticker.top + 5, 50, ticker.height() / 3)));
    EXPECT_EQ(MeanColumnStep(host.screen, ticker.right, size.width() - ticker.right - 1, ticker.top, ticker.bottom - 1),
              0.0);
}
