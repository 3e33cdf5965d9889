#include "platform/ResourceSound.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <span>
#include <utility>

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFile>
#include <QMediaDevices>
#include <QPointer>
#include <QSaveFile>
#include <QSoundEffect>
#include <QUrl>

#include "util/Folders.h"
#include "util/ResourceTable.h"

namespace platform {

namespace {

std::function<bool(int)> g_hook;
// One effect per resource, owned by the application object so it goes before it.
std::map<int, QPointer<QSoundEffect>> g_effects;

bool SameContent(const QString& path, std::span<const unsigned char> bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != static_cast<qint64>(bytes.size()))
        return false;
    const QByteArray content = file.readAll();
    return content.size() == static_cast<qsizetype>(bytes.size())
        && std::equal(bytes.begin(), bytes.end(), reinterpret_cast<const unsigned char*>(content.constData()));
}

}

std::string ResourceSoundFile(int id)
{
    const std::span<const unsigned char> bytes = util::FindResource(id);
    const std::string cache = util::GetTempFolder();
    if (bytes.empty() || cache.empty())
        return "";
    // A folder of our own, readable by this user only.
    const std::string folder = cache + "zandoro";
    mkdir(cache.c_str(), 0700);
    mkdir(folder.c_str(), 0700);
    const std::string path = folder + "/sound-" + std::to_string(id) + ".wav";
    const QString qpath = QFile::decodeName(path.c_str());
    if (SameContent(qpath, bytes))
        return path;
    // Written beside and renamed, so another saver reading it never sees half a file.
    QSaveFile file(qpath);
    if (!file.open(QIODevice::WriteOnly))
        return "";
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(reinterpret_cast<const char*>(bytes.data()), size) != size || !file.commit())
        return "";
    return path;
}

bool PlayResourceSound(int id)
{
    if (g_hook)
        return g_hook(id);
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QMediaDevices::audioOutputs().isEmpty())
        return false;

    QPointer<QSoundEffect>& effect = g_effects[id];
    if (!effect) {
        const std::string path = ResourceSoundFile(id);
        if (path.empty())
            return false;
        effect = new QSoundEffect(application);
        effect->setSource(QUrl::fromLocalFile(QFile::decodeName(path.c_str())));
    }
    if (effect->status() == QSoundEffect::Error)
        return false;
    // Before the file is loaded, play() queues the playback until it is.
    effect->play();
    return true;
}

void SetSoundHook(std::function<bool(int)> hook)
{
    g_hook = std::move(hook);
}

}
