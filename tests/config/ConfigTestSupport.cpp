/*
 * Sets up the shared state for the config tests and writes their input files. It makes the
 * QApplication with the desktop set to GNOME and its settings in a key file, and deletes the
 * stored settings file. It writes one-colour JPEGs and pic_info.xml catalogues into picture
 * folders. It also waits by spinning events, and a recorder captures every message box while it
 * lives.
 */
#include "ConfigTestSupport.h"

#include <cstdlib>
#include <filesystem>

#include <QImage>

#include "app/CSettingsStore.h"
#include "support/TempDir.h"
#include "support/TestApplication.h"

namespace configtest {

void EnsureApplication()
{
    // The wallpaper helper talks to the GNOME desktop's real settings schema, kept
    // in a key file below the test's private home.
    setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
    setenv("GSETTINGS_BACKEND", "keyfile", 1);
    testsupport::Application();
}

void ForgetSettings()
{
    // std::filesystem::remove returns false rather than failing when the file is absent, so this
    // also works before any setting was ever saved.
    std::filesystem::remove(app::CSettingsStore::GetSettingsFilePath());
}

void WritePicture(const std::string& path, int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    // The last argument is the JPEG quality.
    image.save(QString::fromStdString(path), "JPEG", 95);
}

void WriteCatalogue(const std::string& folder, const std::vector<std::string>& names, long long bytes)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<DATABASE>";
    // Each entry's ft starts here and rises by 3600 per name: for names {a, b}, a gets 1700000000
    // and b gets 1700003600, so list order is age order.
    long long published = 1700000000;
    for (const std::string& name : names) {
        xml += "<ENTRY d=\"" + name + "\" f=\"" + std::to_string(bytes) + "\" ft=\"" + std::to_string(published)
               + "\" l=\"http://pictures.example/" + name + "\" n=\"" + folder + "/" + name + "\"/>";
        published += 3600;
    }
    xml += "</DATABASE>";
    testsupport::WriteFile(folder + "/pic_info.xml", xml);
}

bool WaitUntil(const std::function<bool()>& done, int limitMs)
{
    return testsupport::SpinUntil(done, limitMs);
}

MessageRecorder::MessageRecorder(platform::MessageResult answer) : m_answer(answer)
{
    // The hook captures this, so the recorder has to stay at one address while it is installed;
    // the destructor unhooks it by passing an empty function.
    platform::SetMessageBoxHook([this](const platform::MessageBoxRequest& request) {
        boxes.push_back(request);
        return m_answer;
    });
}

MessageRecorder::~MessageRecorder()
{
    platform::SetMessageBoxHook({});
}

}
