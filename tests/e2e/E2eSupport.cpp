/*
 * Shared helpers for the end-to-end runs: creating the one QCoreApplication, checking for external
 * tools, writing plain-colour pictures and their catalogue, polling with a wall-clock limit, and
 * taking screenshots through ImageMagick's import. PrepareFolder writes the pictures through
 * WritePicture, and tests usually wait with PollFor around Screenshot.
 */
#include "e2e/E2eSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

#include "e2e/XServerRun.h"
#include "support/TempDir.h"

namespace e2e {

const QColor kPictureColours[3] = {QColor(200, 40, 40), QColor(40, 200, 40), QColor(40, 60, 220)};

void EnsureCoreApplication(const char* programName)
{
    // A second call keeps the first application and ignores its own name.
    if (QCoreApplication::instance())
        return;
    // The application keeps argc and argv for its whole life.
    static int argc = 1;
    static std::string name = programName;
    // argv points into the static string, so it stays valid as long as the application lives.
    static char* argv[] = {name.data(), nullptr};
    new QCoreApplication(argc, argv);
}

const char* MissingTool(std::initializer_list<const char*> tools)
{
    // The tools are checked in the given order, so the first one missing is the one named.
    for (const char* tool : tools)
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return tool;
    return nullptr;
}

void WritePicture(const std::string& path, QColor colour)
{
    QImage image(1200, 800, QImage::Format_RGB32);
    image.fill(colour);
    image.save(QString::fromStdString(path), "JPEG", 95);
}

void PrepareFolder(const std::string& folder)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<DATABASE>";
    // The ft stamps 100, 200 and 300 make pic0 the oldest and pic2 the newest.
    for (int i = 0; i < 3; ++i) {
        const std::string path = folder + "/pic" + std::to_string(i) + ".jpg";
        WritePicture(path, kPictureColours[i]);
        xml += "<ENTRY d=\"Picture " + std::to_string(i) + "\" f=\"1000\" ft=\"" + std::to_string(100 * (i + 1))
               + "\" l=\"http://pictures.example/" + std::to_string(i) + ".jpg\" n=\"" + path + "\"/>";
    }
    xml += "</DATABASE>";
    testsupport::WriteFile(folder + "/pic_info.xml", xml);
}

bool PollFor(const std::function<bool()>& done, int limitMs)
{
    // The limit is wall time, however long each look at `done` takes.
    const QDeadlineTimer deadline(limitMs);
    while (!deadline.hasExpired()) {
        if (done())
            return true;
        QThread::msleep(50);
    }
    // A last check after the deadline counts a condition met at the very end; a limit of 0 still
    // checks once.
    return done();
}

QImage Screenshot(const std::string& file, const QProcessEnvironment& environment)
{
    // A failed import gives a null image, not a stale file from an earlier shot.
    if (!RunTool(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QString::fromStdString(file)},
                 environment))
        return QImage();
    // Converting to RGB32 lets callers compare pixel() values in one format.
    return QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32);
}

}
