#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include <QColor>
#include <QImage>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// What the whole runs of the program share beside the X server (XServerRun.h):
// a prepared image folder, polling, screenshots.
namespace e2e {

// The screen size of the runs: the design size, so layout values are pixels.
constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1200;
// A point inside the picture box on that screen.
constexpr int kPictureX = 600;
constexpr int kPictureY = 420;

// Makes the QCoreApplication the runs' processes and event loops need, once
// for the test program; later calls keep the first one.
void EnsureCoreApplication(const char* programName);

// The first of `tools` that is not on the PATH, or nullptr when all are there.
const char* MissingTool(std::initializer_list<const char*> tools);

// The colours of the three pictures PrepareFolder writes, oldest first.
extern const QColor kPictureColours[3];

// A 1200 x 800 JPEG of a plain colour at `path`.
void WritePicture(const std::string& path, QColor colour);

// Three plain-colour JPEG pictures pic0.jpg to pic2.jpg, oldest first, and
// their catalogue, in `folder`.
void PrepareFolder(const std::string& folder);

// Polls `done` every 50 ms until it holds or `limitMs` of wall time have passed
// (kGenerousMs unless a test means a shorter time); true when it became true.
bool PollFor(const std::function<bool()>& done, int limitMs);

// A screenshot of the root window of the display in `environment`, written to
// `file` (PNG) and read back; a null image when it failed.
QImage Screenshot(const std::string& file, const QProcessEnvironment& environment);

}
