/*
 * Checks how the saver's design canvas is scaled and centred for several window sizes against a
 * table of exact rectangles. ScaledFor takes a scale from the window size with ScaleFor, and
 * ApplyScale then fills every rectangle, the progress anchor and the activity sweep for that
 * window. Worked example, 1280x1024: the scale is 1.25, the 1600x1200 design becomes a 1280x960
 * canvas 32 pixels down, and pictureRect's design top of 45 becomes 36 + 32 = 68.
 */
#include <gtest/gtest.h>

#include "saver/CScreenLayout.h"

using saver::CScreenLayout;
using saver::LayoutRect;

namespace {

// The same steps for every case: scale from the window size, then the rectangles for that window.
CScreenLayout ScaledFor(QSize window)
{
    CScreenLayout layout;
    layout.ApplyScale(CScreenLayout::ScaleFor(window), window);
    return layout;
}

// One expected layout: scale, canvas size, centring offset, each scaled rectangle, the progress
// anchor and the first step of the activity sweep.
struct LayoutCase {
    const char* name;
    QSize window;
    double scale;
    QSize designSize;
    QPoint offset;
    LayoutRect pictureRect;
    LayoutRect pictureInnerRect;
    LayoutRect tickerRect;
    LayoutRect statusRect;
    LayoutRect newsPanelRect;
    LayoutRect weatherPanelRect;
    QPoint progressAnchor;
    int firstActivityStep;
};

// Every value v becomes trunc(v / s + 0.5), then moves by the centring offset.
const LayoutCase kCases[] = {
    {"1600x1200", {1600, 1200}, 1.0, {1600, 1200}, {0, 0},
     {50, 45, 1145, 800}, {57, 51, 1143, 799}, {1190, 747, 1600, 848}, {1213, 763, 1566, 792},
     {0, 943, 890, 1200}, {890, 943, 1600, 1200}, {848, 170}, 1250},
    // s = 1.5625: 1145 / 1.5625 = 732.8 -> 733; 57 / 1.5625 = 36.48 -> 36.
    {"1024x768", {1024, 768}, 1.5625, {1024, 768}, {0, 0},
     {32, 29, 733, 512}, {36, 33, 732, 511}, {762, 478, 1024, 543}, {776, 488, 1002, 507},
     {0, 604, 570, 768}, {570, 604, 1024, 768}, {543, 109}, 800},
    // s = 1.25, a 1280 x 960 canvas moved down by 32.
    {"1280x1024", {1280, 1024}, 1.25, {1280, 960}, {0, 32},
     {40, 68, 916, 672}, {46, 73, 914, 671}, {952, 630, 1280, 710}, {970, 642, 1253, 666},
     {0, 786, 712, 992}, {712, 786, 1280, 992}, {678, 168}, 1000},
};

}

TEST(ScreenLayout, ScalesAndCentresTheDesignCanvas)
{
    for (const LayoutCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const CScreenLayout layout = ScaledFor(c.window);
        EXPECT_DOUBLE_EQ(layout.scale(), c.scale);
        EXPECT_EQ(layout.designSize, c.designSize);
        EXPECT_EQ(layout.offset, c.offset);
        EXPECT_EQ(layout.pictureRect, c.pictureRect);
        EXPECT_EQ(layout.pictureInnerRect, c.pictureInnerRect);
        EXPECT_EQ(layout.tickerRect, c.tickerRect);
        EXPECT_EQ(layout.statusRect, c.statusRect);
        EXPECT_EQ(layout.newsPanelRect, c.newsPanelRect);
        EXPECT_EQ(layout.weatherPanelRect, c.weatherPanelRect);
        // The bottom strip starts where the news panel does.
        EXPECT_EQ(layout.bottomStrip.top, c.newsPanelRect.top);
        EXPECT_EQ(layout.progressAnchor, c.progressAnchor);
        EXPECT_EQ(layout.activitySteps.front(), c.firstActivityStep);
        // The sweep ends at the ticker box's right edge.
        EXPECT_EQ(layout.activitySteps.back(), layout.tickerRect.right);
    }
}

TEST(ScreenLayout, WideScreenKeepsTheSweepInsideTheTickerBox)
{
    // 1920x1080 is wider than 4:3, so the height sets the scale: 1200 / 1080 ≈ 1.111. The
    // 1440-wide canvas then sits 240 in from each side.
    const CScreenLayout layout = ScaledFor({1920, 1080});
    EXPECT_EQ(layout.designSize, QSize(1440, 1080));
    EXPECT_EQ(layout.offset, QPoint(240, 0));
    // Every sweep step lies past the box's left edge and no further than its right edge, so the
    // animation never leaves the box.
    for (int x : layout.activitySteps) {
        EXPECT_GT(x, layout.tickerRect.left);
        EXPECT_LE(x, layout.tickerRect.right);
    }
}

// Len scales one length and truncates, so 11.52 gives 11. A window of zero size still gets scale
// 1.0.
TEST(ScreenLayout, LengthsDropTheirFraction)
{
    const CScreenLayout layout = ScaledFor({1024, 768});
    EXPECT_EQ(layout.Len(18), 11); // 11.52
    EXPECT_EQ(layout.Len(14), 8);  // 8.96
    EXPECT_EQ(CScreenLayout::ScaleFor({0, 0}), 1.0);
}
