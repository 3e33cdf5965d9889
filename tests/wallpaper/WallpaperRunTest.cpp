// A whole run under Xvfb: the saver shows a picture, F2 (pressed with xdotool)
// makes it the GNOME desktop's wallpaper (the real schema, keyfile backend), the
// saver keeps running, and the file the setting names holds that picture's pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include <QColor>
#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QUrl>

#include "DesktopServices.h"
#include "WallpaperTestSupport.h"
#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "support/StopProcess.h"
#include "support/TestApplication.h"
#include "support/TempDir.h"
#include "support/Waiting.h"

namespace {

namespace settings = app::Settings;

// Sum of the absolute red, green and blue differences, from 0 to 765; for example (200,40,40)
// against (190,45,40) gives 15, under the threshold of 30 used below.
int Distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

class WallpaperRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::Application();
        // An empty answer from which means the tool is not on the path, and the test is skipped
        // rather than failed.
        for (const char* tool : {"Xvfb", "xdotool", "import", "gsettings"})
            if (testsupport::RunOutput(QStringLiteral("which"), {QString::fromLatin1(tool)}).empty())
                GTEST_SKIP() << tool << " is not installed";
    }

    void TearDown() override
    {
        testsupport::StopProcess(saver);
    }

    QImage Screenshot()
    {
        const std::string png = folder.file("screen.png");
        testsupport::RunOutput(QStringLiteral("import"),
                               {QStringLiteral("-window"), QStringLiteral("root"), QString::fromStdString(png)});
        // Converting to RGB32 makes pixel() comparable with QColor::rgb(); if import wrote nothing
        // the image is null, which the sampling loop checks.
        return QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
    }

    std::string Wallpaper()
    {
        // gsettings prints the value quoted; the quotes are removed before the value is used as a
        // URI.
        return testsupport::RunOutput(QStringLiteral("gsettings"), {QStringLiteral("get"),
                                                                   QStringLiteral("org.gnome.desktop.background"),
                                                                   QStringLiteral("picture-uri")});
    }

    testsupport::TempDir folder;
    QProcess saver;
};

TEST_F(WallpaperRunTest, F2MakesTheShownPictureTheWallpaperAndTheSaverKeepsRunning)
{
    testsupport::PrivateDisplay display(QSize(1600, 1200));
    ASSERT_TRUE(display.Running());
    // Set in this process before the environment is copied for the saver, so the saver and every
    // gsettings call here see the same desktop and backend.
    setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
    setenv("GSETTINGS_BACKEND", "keyfile", 1);

    const std::string pictures = folder.path() + "/ZandoroSaverPix";
    std::filesystem::create_directories(pictures);
    const QColor colours[] = {QColor(200, 40, 40), QColor(40, 200, 40), QColor(40, 60, 220)};
    std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<DATABASE>";
    for (int i = 0; i < 3; ++i) {
        const std::string path = pictures + "/pic" + std::to_string(i) + ".jpg";
        QImage image(1200, 800, QImage::Format_RGB32);
        image.fill(colours[i]);
        image.save(QString::fromStdString(path), "JPEG", 95);
        // Each entry's n attribute names the picture's file, so the saver finds the three
        // solid-colour JPEGs through this file.
        xml += "<ENTRY d=\"Picture " + std::to_string(i) + "\" f=\"1000\" ft=\"" + std::to_string(100 * (i + 1))
               + "\" l=\"http://pictures.example/" + std::to_string(i) + ".jpg\" n=\"" + path + "\"/>";
    }
    testsupport::WriteFile(pictures + "/pic_info.xml", xml + "</DATABASE>");
    app::CSettingsStore::SetProfileName("zandoro-saver");
    app::CSettingsStore::Write(settings::DatabaseFolderPath, pictures);
    // Random order is off so the pictures come in a fixed order.
    app::CSettingsStore::Write(settings::bCheckRandomOrder, 0);
    app::CSettingsStore::Write(settings::iDisplayPeriod, 300);
    // Read before the saver starts, so a change after F2 can only come from the saver.
    const std::string before = Wallpaper();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    saver.setProcessEnvironment(env);
    saver.start(QStringLiteral(ZANDORO_SAVER_PROGRAM), {QStringLiteral("-s")});
    ASSERT_TRUE(saver.waitForStarted(testsupport::kGenerousMs));

    // The picture box shows one of the three colours once the saver is up; the
    // start changes the picture once more, so wait until it stays for a second.
    QRgb shown = 0;
    // Counts samples in a row that found the same colour; 4 repeats over 250 ms samples means five
    // matching screenshots.
    int steady = 0;
    for (const QDeadlineTimer deadline(testsupport::kGenerousMs); !deadline.hasExpired() && steady < 4;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const QImage shot = Screenshot();
        QRgb now = 0;
        for (const QColor& colour : colours)
            if (!shot.isNull() && Distance(shot.pixel(600, 420), colour.rgb()) < 30)
                now = colour.rgb();
        // Samples red, red, red, red, red give steady 0, 1, 2, 3, 4; a miss or a different colour
        // resets it to 0.
        steady = now != 0 && now == shown ? steady + 1 : 0;
        shown = now;
    }
    ASSERT_GE(steady, 4) << "the saver showed no steady picture";

    int pressed = -1;
    // pressed gets xdotool's exit code, and 0 means the key was sent.
    testsupport::RunOutput(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("F2")}, &pressed);
    ASSERT_EQ(pressed, 0);
    std::string after;
    for (const QDeadlineTimer deadline(testsupport::kGenerousMs);
         !deadline.hasExpired() && (after.empty() || after == before);) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        after = Wallpaper();
    }
    ASSERT_NE(after, before) << "F2 set no wallpaper";
    // The pause gives the saver time to end or change its picture if F2 made it do either.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(saver.state(), QProcess::Running);
    const QImage stillShown = Screenshot();
    // The same colour must still be on screen at the sampled point.
    EXPECT_LT(Distance(stillShown.pixel(600, 420), shown), 30);

    // The setting names a file with the shown picture's pixels.
    const std::string file =
        QUrl(QString::fromStdString(after.substr(1, after.size() - 2))).toLocalFile().toStdString();
    // Decoding at 32 bits lets PixelAt read four bytes per pixel.
    PLAnyBmp wallpaper;
    ASSERT_TRUE(testsupport::Decode(file, wallpaper)) << file;
    // Same size as the sources, so the wallpaper file holds the picture at its own size rather
    // than the 1600×1200 screen's.
    ASSERT_EQ(wallpaper.GetWidth(), 1200);
    ASSERT_EQ(wallpaper.GetHeight(), 800);
    int matching = 0;
    for (int i = 0; i < 3; ++i) {
        PLAnyBmp picture;
        ASSERT_TRUE(testsupport::Decode(pictures + "/pic" + std::to_string(i) + ".jpg", picture));
        bool same = true;
        // Every fifth column of every seventh row is compared; one mismatch ends the search for
        // that picture.
        for (int y = 0; y < 800 && same; y += 7)
            for (int x = 0; x < 1200 && same; x += 5)
                same = testsupport::PixelAt(picture, x, y) == testsupport::PixelAt(wallpaper, x, y);
        if (same) {
            ++matching;
            // The matching source must also be the colour sampled on screen before F2.
            EXPECT_LT(Distance(colours[i].rgb(), shown), 30) << "the wallpaper is picture " << i;
        }
    }
    // Exactly one source may match, so the file holds one picture's pixels and not a blend or a
    // rescale.
    EXPECT_EQ(matching, 1);

    // Then the saver ends on a mouse movement as always.
    testsupport::RunOutput(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("100"), QStringLiteral("100")});
    // Two moves to different points, so at least one is a change of position.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    testsupport::RunOutput(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("400"), QStringLiteral("300")});
    ASSERT_TRUE(saver.waitForFinished(testsupport::kGenerousMs));
    EXPECT_EQ(saver.exitCode(), 0);
    unsetenv("XDG_CURRENT_DESKTOP");
}

}
