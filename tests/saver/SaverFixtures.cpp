/*
 * Test support for the painter tests: a services recorder that is registered globally for as long
 * as it lives, a fake host drawing into an in-memory screen, helpers that write JPEGs and picture
 * folders and count bright pixels, and the fixtures' set-up. SetUp resets the display settings and
 * points the database folder at the test's temporary folder. MakePainter rebuilds the layout, the
 * host and the painter together, so a second call in the same test replaces all three for the new
 * size.
 */
#include "SaverFixtures.h"

#include <QPainter>

#include "app/AppContext.h"
#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "support/TempDir.h"
#include "support/TestApplication.h"

namespace testsupport {

RecordingServices::RecordingServices()
{
    // While the recorder lives, every message shown lands in messages; the destructor clears the
    // registration so that no later code reaches a destroyed recorder.
    app::AppContext::SetServices(this);
}

RecordingServices::~RecordingServices()
{
    app::AppContext::SetServices(nullptr);
}

void RecordingServices::ShowMessage(const std::string& text, app::MessageIcon)
{
    messages.push_back(text);
}

void RecordingServices::RequestQuit(int exitCode)
{
    quitCodes.push_back(exitCode);
}

FakePainterHost::FakePainterHost(QSize size)
    : screen(size, QImage::Format_RGB32)
{
    // Starting from black lets tests find drawn pixels by their brightness.
    screen.fill(Qt::black);
}

saver::CScreenLayout LayoutFor(QSize window)
{
    saver::CScreenLayout layout;
    layout.ApplyScale(saver::CScreenLayout::ScaleFor(window), window);
    return layout;
}

void WriteJpeg(const std::string& path, int width, int height, QColor tint)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb(tint.red() * x / width, tint.green(), tint.blue() * y / height + 20);
    }
    QPainter p(&image);
    // The square covers the middle half in each direction, e.g. (100, 75) at 200 x 150 for a 400 x
    // 300 picture.
    p.fillRect(QRect(width / 4, height / 4, width / 2, height / 2), tint);
    p.end();
    image.save(QString::fromStdString(path), "JPEG", 92);
}

void ResetDisplaySettings()
{
    for (const app::SettingDef* def :
         {&app::Settings::bCheckImagesFullscreen, &app::Settings::bCheckImagesIfNeeded,
          &app::Settings::bCheckStretchImagesOnly20Percent, &app::Settings::bCheckDescription,
          &app::Settings::iDisplayPeriod, &app::Settings::bCheckRandomOrder,
          &app::Settings::iIdexOfNextFile, &app::Settings::bCheckDatabaseRestricted,
          &app::Settings::bCheckDisableSound, &app::Settings::bFillWideScreens, &app::Settings::bShowClock,
          &app::Settings::iReduceMotion, &app::Settings::iOtherMonitors})
        app::CSettingsStore::Write(*def, def->intDefault());
    // Nothing listens on port 1 of this machine: a saver started by a test finds
    // its servers unreachable at once and never goes out to the network.
    app::CSettingsStore::Write(app::Settings::strContentServer, "http://127.0.0.1:1");
    app::CSettingsStore::Write(app::Settings::strPictureServer, "http://127.0.0.1:1/bss/");
}

std::vector<std::string> WritePictureFolder(const std::string& folder, int count, QSize size)
{
    static const QColor tints[] = {QColor(200, 60, 40), QColor(40, 160, 60), QColor(50, 80, 210)};
    std::vector<std::string> paths;
    std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<DATABASE>";
    for (int i = 0; i < count; ++i) {
        const std::string path = folder + "/pic" + std::to_string(i) + ".jpg";
        WriteJpeg(path, size.width(), size.height(), tints[i % 3]);
        paths.push_back(path);
        // ft grows with the index (100, 200, ...), which sets the oldest-first order of the
        // catalogue.
        xml += "<ENTRY d=\"Picture " + std::to_string(i) + "\" f=\"1000\" ft=\"" + std::to_string(100 * (i + 1))
               + "\" l=\"http://pictures.example/" + std::to_string(i) + ".jpg\" n=\"" + path + "\"/>";
    }
    xml += "</DATABASE>";
    WriteFile(folder + "/pic_info.xml", xml);
    return paths;
}

int CountBrightPixels(const QImage& image, const QRect& rect, int level)
{
    int count = 0;
    // Clipping first means a rect that reaches past the image only counts pixels that exist, and
    // pixel() is never called outside the image.
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb px = image.pixel(x, y);
            if (qRed(px) > level && qGreen(px) > level && qBlue(px) > level)
                ++count;
        }
    }
    return count;
}

void PainterTestBase::SetUp()
{
    Application();
    ResetDisplaySettings();
    app::AppContext::SetDatabaseFolderPath(folder.path());
}

void PainterTestBase::TearDown()
{
    // Resetting again after the test keeps the settings one test writes from reaching the next.
    ResetDisplaySettings();
}

void PainterFixture::MakePainter(QSize size)
{
    layout = LayoutFor(size);
    host = std::make_unique<FakePainterHost>(size);
    painter = std::make_unique<saver::CSlideshowPainter>(layout, size, *host);
    painter->BuildTickerPictures();
}

}
