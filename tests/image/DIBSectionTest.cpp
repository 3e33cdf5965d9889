/*
 * Checks that PLDIBSection keeps a QImage view over its own pixel block, so painting into the view
 * changes the bitmap's rows. Drawing the bitmap copies its pixels, and an 8-bit view reads its
 * colours through the palette. A filter applied in place must leave the view on the new pixels.
 */
#include <cstring>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "image/PLAnyPicDecoder.h"
#include "image/PLDIBSection.h"
#include "image/PLFilterResizeBilinear.h"

namespace {

TEST(DIBSection, StartsAsSixteenSquareAtEightBits)
{
    PLDIBSection bmp;
    EXPECT_EQ(bmp.GetWidth(), 16);
    EXPECT_EQ(bmp.GetBitsPerPixel(), 8);
    EXPECT_EQ(bmp.GetHandle().format(), QImage::Format_Indexed8);
}

TEST(DIBSection, ViewSharesThePixels)
{
    PLDIBSection bmp;
    bmp.Create(4, 3, 32, false, false);
    QImage& view = bmp.GetHandle();
    ASSERT_EQ(view.format(), QImage::Format_RGB32);
    // The view's first byte is the first row's address, so no copy sits between the QImage and the
    // bitmap.
    EXPECT_EQ(view.constBits(), bmp.GetRows()[0]);
    EXPECT_EQ(bmp.GetHeader()->height, -3); // the pixel block is top-down
    {
        QPainter painter(&view);
        painter.fillRect(QRect(1, 2, 1, 1), QColor(10, 20, 30));
    }
    // Pixel 1 of row 2, at 4 bytes per pixel; the bytes are stored blue, green, red, so QColor(10,
    // 20, 30) reads back reversed.
    const uint8_t* p = bmp.GetRows()[2] + 4;
    EXPECT_EQ(p[0], 30);
    EXPECT_EQ(p[1], 20);
    EXPECT_EQ(p[2], 10);
}

TEST(DIBSection, DrawAndDrawPartCopyPixels)
{
    PLDIBSection bmp;
    PLAnyPicDecoder().DecodeFromFile(imagetest::ImageData("data/colour.jpg"), bmp, 32);
    QImage target(200, 100, QImage::Format_RGB32);
    target.fill(Qt::black);
    {
        QPainter painter(&target);
        bmp.Draw(painter, 5, 7);
        bmp.DrawPart(painter, 150, 0, QRect(10, 20, 30, 40));
    }
    // Each case pairs a target point with its source pixel: two from Draw at (5, 7), then
    // DrawPart's corners, (150, 0) from (10, 20) and (179, 39) from (39, 59).
    for (const auto& [tx, ty, sx, sy] : {std::tuple{5, 7, 0, 0}, {5 + 96, 7 + 60, 96, 60}, {150, 0, 10, 20}, {179, 39, 39, 59}}) {
        const uint8_t* p = bmp.GetRows()[sy] + 4 * sx;
        EXPECT_EQ(target.pixel(tx, ty), qRgb(p[2], p[1], p[0])) << tx << "," << ty;
    }
    // Column 180 lies just past the 30-pixel part drawn at 150.
    EXPECT_EQ(target.pixel(180, 0), qRgb(0, 0, 0));

    // A filter applied in place keeps the class, and the view follows the new pixels.
    PLFilterResizeBilinear(20, 10).ApplyInPlace(bmp);
    EXPECT_EQ(bmp.GetHandle().width(), 20);
    EXPECT_EQ(bmp.GetHandle().constBits(), bmp.GetRows()[0]);
}

TEST(DIBSection, EightBitViewUsesThePalette)
{
    PLDIBSection bmp;
    bmp.Create(2, 1, 8, false, false);
    bmp.GetPalette()[5] = PLPixel32{1, 2, 3, 255};
    bmp.GetRows()[0][1] = 5;
    EXPECT_EQ(bmp.GetHandle().pixel(1, 0), qRgb(3, 2, 1));
}

}
