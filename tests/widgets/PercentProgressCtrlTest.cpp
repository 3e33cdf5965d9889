// The percentage bar's drawing where the download window's test does not reach.
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include "widgets/CPercentProgressCtrl.h"
#include "support/TestApplication.h"

namespace {

TEST(PercentProgressCtrlTest, WithoutARangeTheWholeBarIsBackground)
{
    testsupport::Application();
    widgets::CPercentProgressCtrl bar;
    bar.resize(120, 20);
    const QColor background(255, 255, 255);
    bar.SetBarColour(QColor(255, 0, 0));
    bar.SetBackgroundColour(background);
    bar.SetRange(0, 10);
    bar.SetPos(7);
    // The bar draws over whatever its window held before: here a half-done bar.
    QImage image(bar.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    bar.render(&image);
    ASSERT_EQ(image.pixelColor(2, 2), QColor(255, 0, 0));

    bar.SetRange(0, 0); // an empty folder: nothing to load
    bar.render(&image);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixelColor(x, y), background) << x << "," << y;
    }
}

}
