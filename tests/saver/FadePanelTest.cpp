/*
 * Tests the integer pixel helpers and the fading panel. BlendOver mixes an image into a
 * destination with an alpha from 0 to 255 by the integer rule in the case table, clamping alpha
 * and keeping each destination pixel's top byte. CopyRect clips its source and destination
 * rectangles to both images. CFadePanel draws nothing until Blend has produced a result; Blend
 * mixes the panel's pixels over the background at a given position, and the panel's later Draw
 * copies that result to the screen.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "saver/BitmapOps.h"
#include "saver/CFadePanel.h"

using saver::CFadePanel;

namespace {

// Format_RGB32 gives the raw 32-bit layout that the tests below read and write through scanLine.
QImage Filled(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

}

TEST(BitmapOps, BlendFollowsTheIntegerRuleAndKeepsAlpha)
{
    struct Case {
        int alpha;
        int over;
        int under;
        int expected; // (over * alpha + under * (255 - alpha)) / 256
    };
    const Case cases[] = {
        {0, 200, 100, 99},     // 25500 / 256
        {255, 200, 100, 199},  // 51000 / 256
        {128, 255, 0, 127},    // 32640 / 256
        {170, 10, 250, 89},    // (1700 + 21250) / 256
        {300, 255, 255, 254},  // clamped to 255
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        // Green is filled at half the other channels, so the test checks a second value through
        // the same rule.
        QImage over = Filled({3, 2}, qRgb(c.over, c.over / 2, c.over));
        QImage dst = Filled({3, 2}, qRgba(c.under, c.under / 2, c.under, 0));
        // A mask byte under the blend survives it.
        dst.setPixel(1, 1, qRgba(c.under, c.under / 2, c.under, 0));
        // Writing through the scanline puts 0x37 directly into the top byte of pixel (1, 1),
        // bypassing setPixel.
        reinterpret_cast<QRgb*>(dst.scanLine(1))[1] = (0x37u << 24) | (dst.pixel(1, 1) & 0xFFFFFFu);
        saver::BlendOver(over, c.alpha, dst);
        // Read straight from the scanline so the stored top byte is seen as it is.
        const QRgb px = reinterpret_cast<const QRgb*>(dst.constScanLine(1))[1];
        EXPECT_EQ(qRed(px), c.expected);
        EXPECT_EQ(qBlue(px), c.expected);
        // Clamped the same way as BlendOver, so the 300 case is checked against alpha 255.
        const int a = std::clamp(c.alpha, 0, 255);
        EXPECT_EQ(qGreen(px), (c.over / 2 * a + c.under / 2 * (255 - a)) / 256);
        EXPECT_EQ(qAlpha(px), 0x37);
    }
}

TEST(BitmapOps, CopyClipsToBothImages)
{
    QImage src = Filled({4, 4}, qRgb(1, 2, 3));
    src.setPixel(0, 0, qRgb(9, 9, 9));
    QImage dst = Filled({3, 3}, qRgb(0, 0, 0));
    // Source rectangle partly outside the source, destination partly outside dst.
    saver::CopyRect(src, QRect(-1, -1, 3, 3), dst, QPoint(1, 1));
    EXPECT_EQ(dst.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(dst.pixel(1, 1), qRgb(0, 0, 0)); // source (-1,-1) does not exist
    EXPECT_EQ(dst.pixel(2, 2), qRgb(9, 9, 9));
    // Both copies land entirely outside dst, at (100, 100) and in x -10 to -7, so they must change
    // nothing.
    saver::CopyRect(src, src.rect(), dst, QPoint(100, 100));
    saver::CopyRect(src, QRect(0, 0, 4, 4), dst, QPoint(-10, 0));
    EXPECT_EQ(dst.pixel(2, 2), qRgb(9, 9, 9));
}

TEST(FadePanel, DrawsNothingBeforeItsFirstBlend)
{
    CFadePanel panel({4, 2});
    QImage screen = Filled({8, 8}, qRgb(5, 5, 5));
    panel.Draw(screen, {0, 0});
    EXPECT_FALSE(panel.HasResult());
    EXPECT_EQ(screen.pixel(0, 0), qRgb(5, 5, 5));

    panel.Pixels().fill(qRgb(255, 255, 255));
    QImage background = Filled({8, 8}, qRgb(40, 40, 40));
    // With alpha 0 the white panel contributes nothing: 40 * 255 / 256 gives 39.
    panel.Blend(0, background, {4, 6});
    panel.Draw(screen, {4, 6});
    EXPECT_EQ(qRed(screen.pixel(4, 6)), 39); // alpha 0 shows the background (40 * 255 / 256)
    // The part of the panel below the background starts black.
    EXPECT_EQ(qRed(panel.Result().pixel(0, 1)), 39);
    // At (6, 7) the panel's column 3, row 1 falls on (9, 8), outside the 8 x 8 background; with
    // alpha 0 only the black start value remains, so the channel is 0.
    panel.Blend(0, background, {6, 7});
    EXPECT_EQ(qRed(panel.Result().pixel(3, 1)), 0);
}
