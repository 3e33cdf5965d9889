// Runs zandoro-saver -s under Xvfb with a window manager on a 1920 x 1080 screen:
// the artwork's background continues beside the 4:3 canvas and the clock shows,
// as the settings file of an earlier run asks; with both settings off, the
// bands stay black and no clock shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include <QColor>
#include <QImage>
#include <QProcess>

#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "e2e/E2eSupport.h"
#include "e2e/SaverPictures.h"
#include "XServerRun.h"
#include "support/TempDir.h"

namespace settings = app::Settings;

namespace {

using e2e::Distance;
using e2e::PollFor;

// The 1440 x 1080 canvas in the middle of the screen, the picture box's middle
// and the clock's place (both designed on 1600 x 1200, scaled by 0.9).
const QSize kScreen(1920, 1080);
const QRect kCanvas(240, 0, 1440, 1080);
const QPoint kPicture(240 + 540, 382);
const QRect kClock(QPoint(240 + 1112, 616), QPoint(240 + 1417, 666));

int BlackPixels(const QImage& shot, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += (shot.pixel(x, y) & 0xFFFFFF) == 0;
    return count;
}

int BrightPixels(const QImage& shot, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += qGray(shot.pixel(x, y)) > 150;
    return count;
}

// The mean colour difference between columns x0 and x1 over the whole height.
double ColumnStep(const QImage& shot, int x0, int x1)
{
    double sum = 0.0;
    for (int y = 0; y < shot.height(); ++y)
        sum += Distance(shot.pixel(x0, y), shot.pixel(x1, y));
    return sum / (3.0 * shot.height());
}

class WideScreenRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        e2e::EnsureCoreApplication("saver_e2e_test");
        if (const char* missing = e2e::MissingTool({"Xvfb", "xdotool", "import", "openbox"}))
            GTEST_SKIP() << missing << " is not installed";
        ASSERT_TRUE(xserver.Start(kScreen)) << "Xvfb gave no display number";
        ASSERT_TRUE(e2e::StartOpenbox(windowManager, xserver.Env()));

        pictures = e2e::PrepareSaverPictures(folder.path());
        app::CSettingsStore::Write(settings::bCheckRandomOrder, 0);
    }

    void TearDown() override
    {
        StopSaver();
        if (windowManager.state() != QProcess::NotRunning) {
            windowManager.terminate();
            windowManager.waitForFinished(3000);
        }
        app::CSettingsStore::Write(settings::bFillWideScreens, 1);
        app::CSettingsStore::Write(settings::bShowClock, 0);
    }

    // Starts the saver in the German user interface and returns the first
    // screenshot that shows a picture (null when none came).
    QImage RunSaver()
    {
        QProcessEnvironment env = xserver.Env();
        env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("de"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
        saver.setProcessEnvironment(env);
        saver.start(QStringLiteral(ZANDORO_SAVER_PROGRAM), {QStringLiteral("-s")});
        if (!saver.waitForStarted(e2e::kGenerousMs))
            return {};
        QImage shot;
        PollFor([&] {
            shot = e2e::Screenshot(folder.file("wide.png"), xserver.Env());
            return !shot.isNull() && shot.size() == kScreen && Distance(shot.pixel(kPicture), qRgb(0, 0, 0)) > 90;
        }, e2e::kGenerousMs);
        return shot;
    }

    void StopSaver()
    {
        if (saver.state() == QProcess::NotRunning)
            return;
        saver.terminate();
        if (!saver.waitForFinished(e2e::kGenerousMs))
            saver.kill();
        saver.waitForFinished(3000);
    }

    testsupport::TempDir folder;
    e2e::PrivateXServer xserver;
    QProcess windowManager;
    QProcess saver;
    std::string pictures;
};

}

TEST_F(WideScreenRunTest, BandsContinueTheArtworkAndTheClockShowsAsTheSettingsSay)
{
    app::CSettingsStore::Write(settings::bShowClock, 1);
    const QImage shot = RunSaver();
    ASSERT_FALSE(shot.isNull());
    const QRect left(0, 0, kCanvas.left(), kScreen.height());
    const QRect right(kCanvas.right() + 1, 0, kScreen.width() - kCanvas.right() - 1, kScreen.height());
    EXPECT_EQ(BlackPixels(shot, left), 0);
    EXPECT_EQ(BlackPixels(shot, right), 0);
    // No edge at the canvas: the step across each seam is like the weave's own
    // steps between neighbouring columns just inside the artwork, the largest
    // of which a seam may meet.
    double leftInside = 0.0;
    double rightInside = 0.0;
    for (int i = 0; i < 32; ++i) {
        leftInside = std::max(leftInside, ColumnStep(shot, kCanvas.left() + i, kCanvas.left() + i + 1));
        rightInside = std::max(rightInside, ColumnStep(shot, kCanvas.right() - i - 1, kCanvas.right() - i));
    }
    EXPECT_LE(ColumnStep(shot, kCanvas.left() - 1, kCanvas.left()), 1.25 * leftInside);
    EXPECT_LE(ColumnStep(shot, kCanvas.right(), kCanvas.right() + 1), 1.25 * rightInside);
    // The clock's figures, between the menu line and the ticker box.
    EXPECT_GT(BrightPixels(shot, kClock), 50);
    StopSaver();

    // The next run reads both settings off from the file and shows the bands
    // black and no clock.
    app::CSettingsStore::Write(settings::bFillWideScreens, 0);
    app::CSettingsStore::Write(settings::bShowClock, 0);
    const QImage plain = RunSaver();
    ASSERT_FALSE(plain.isNull());
    EXPECT_EQ(BlackPixels(plain, left), left.width() * left.height());
    EXPECT_EQ(BlackPixels(plain, right), right.width() * right.height());
    EXPECT_EQ(BrightPixels(plain, kClock), 0);
}
