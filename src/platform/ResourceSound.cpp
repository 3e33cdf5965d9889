#include "platform/ResourceSound.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include <canberra.h>
#include <gio/gio.h>

#include <QFile>
#include <QSaveFile>

#include "util/Folders.h"
#include "util/ResourceTable.h"

namespace platform {

namespace {

std::function<bool(int)> g_hook;

struct ContextDestroy {
    void operator()(ca_context* context) const { ca_context_destroy(context); }
};
// One context for the process: it keeps the driver open and lets a sound finish
// while the next is started. Destroyed at exit, which ends playback in progress.
std::unique_ptr<ca_context, ContextDestroy> g_context;

struct ProplistDestroy {
    void operator()(ca_proplist* list) const { ca_proplist_destroy(list); }
};

bool SameContent(const QString& path, std::span<const unsigned char> bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != static_cast<qint64>(bytes.size()))
        return false;
    const QByteArray content = file.readAll();
    return content.size() == static_cast<qsizetype>(bytes.size())
        && std::equal(bytes.begin(), bytes.end(), reinterpret_cast<const unsigned char*>(content.constData()));
}

// XDG_CURRENT_DESKTOP is a colon-separated list of names.
bool NamesDesktop(std::string_view list, std::string_view name)
{
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        if (list.substr(0, colon) == name)
            return true;
        if (colon == std::string_view::npos)
            break;
        list.remove_prefix(colon + 1);
    }
    return false;
}

const char* SoundSchemaOf(const std::string& currentDesktop)
{
    if (NamesDesktop(currentDesktop, "MATE"))
        return "org.mate.sound";
    if (NamesDesktop(currentDesktop, "X-Cinnamon") || NamesDesktop(currentDesktop, "Cinnamon"))
        return "org.cinnamon.desktop.sound";
    return "org.gnome.desktop.sound";
}

ca_context* Context()
{
    if (g_context)
        return g_context.get();
    ca_context* context = nullptr;
    if (ca_context_create(&context) != CA_SUCCESS)
        return nullptr;
    ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Zandoro", CA_PROP_APPLICATION_ID,
                            "zandoro-saver", CA_PROP_APPLICATION_ICON_NAME, "zandoro-saver", nullptr);
    g_context.reset(context);
    return context;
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

bool EventSoundsEnabled(const std::string& currentDesktop)
{
    const char* schemaId = SoundSchemaOf(currentDesktop);
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, schemaId, TRUE) : nullptr;
    if (!schema)
        return true;
    const bool hasKey = g_settings_schema_has_key(schema, "event-sounds");
    g_settings_schema_unref(schema);
    if (!hasKey)
        return true;
    GSettings* settings = g_settings_new(schemaId);
    const bool enabled = g_settings_get_boolean(settings, "event-sounds");
    g_object_unref(settings);
    return enabled;
}

bool PlayResourceSound(int id)
{
    if (g_hook)
        return g_hook(id);
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    if (!EventSoundsEnabled(desktop ? desktop : ""))
        return false;
    const std::string path = ResourceSoundFile(id);
    if (path.empty())
        return false;
    ca_context* context = Context();
    if (!context)
        return false;

    ca_proplist* created = nullptr;
    if (ca_proplist_create(&created) != CA_SUCCESS)
        return false;
    const std::unique_ptr<ca_proplist, ProplistDestroy> properties(created);
    ca_proplist_sets(created, CA_PROP_MEDIA_FILENAME, path.c_str());
    ca_proplist_sets(created, CA_PROP_MEDIA_ROLE, "event");
    ca_proplist_sets(created, CA_PROP_EVENT_DESCRIPTION, "News");
    // The library opens the driver and the file before it returns, so a missing
    // device or an unreadable file is known here; the sound itself plays on.
    const int result = ca_context_play_full(context, static_cast<std::uint32_t>(id), created, nullptr, nullptr);
    if (result == CA_SUCCESS)
        return true;
    // A driver that failed to open stays failed in its context: the next sound
    // tries afresh, so a sound server that starts later is still found.
    g_context.reset();
    return false;
}

void SetSoundHook(std::function<bool(int)> hook)
{
    g_hook = std::move(hook);
}

}
