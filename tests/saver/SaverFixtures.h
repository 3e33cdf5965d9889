#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>

#include "app/IAppServices.h"
#include "saver/CScreenLayout.h"
#include "saver/CSlideshowPainter.h"
#include "saver/IPainterHost.h"
#include "support/TempDir.h"

namespace testsupport {

// Records every message and quit request instead of showing or acting on them.
class RecordingServices : public app::IAppServices {
public:
    RecordingServices();
    ~RecordingServices() override;
    void ShowMessage(const std::string& text, app::MessageIcon icon) override;
    void RequestQuit(int exitCode) override;

    std::vector<std::string> messages;
    std::vector<int> quitCodes;
};

// A painter host over a screen image that records what the painter reports.
class FakePainterHost : public saver::IPainterHost {
public:
    explicit FakePainterHost(QSize size);
    QImage& Screen() override { return screen; }
    void ScreenChanged(const QRect& rect) override { changed.push_back(rect); }
    void RepaintNow(const QRect& rect) override { repainted.push_back(rect); }
    std::uint32_t& OverlayFlags() override { return flags; }

    QImage screen;
    std::vector<QRect> changed;
    std::vector<QRect> repainted;
    std::uint32_t flags = 0;
};

// A layout scaled to `window`.
saver::CScreenLayout LayoutFor(QSize window);

// Writes a JPEG of width x height: a smooth gradient with a coloured square,
// so fitting and composing show in the pixels.
void WriteJpeg(const std::string& path, int width, int height, QColor tint = QColor(200, 60, 40));

// Restores every display setting the tests change to its default.
void ResetDisplaySettings();

// Writes `count` JPEG pictures pic0.jpg ... into `folder` and a catalogue
// pic_info.xml naming them oldest first (ft 100, 200, ...); returns their paths.
std::vector<std::string> WritePictureFolder(const std::string& folder, int count,
                                            QSize size = QSize(800, 600));

// Counts pixels in `rect` of `image` whose red, green and blue all exceed `level`.
int CountBrightPixels(const QImage& image, const QRect& rect, int level = 200);

// The start of every painter test: the test application, the display settings
// at their defaults (again after the test), an empty image folder and a
// recorder for the messages.
class PainterTestBase : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TempDir folder;
    RecordingServices services;
};

// A painter test that builds its painter for a window size on demand.
class PainterFixture : public PainterTestBase {
protected:
    // A painter for a window of `size`, with its ticker and strip pictures built.
    void MakePainter(QSize size);

    saver::CScreenLayout layout;
    std::unique_ptr<FakePainterHost> host;
    std::unique_ptr<saver::CSlideshowPainter> painter;
};

}
