/*
 * Reads and writes the wallpaper of the GSettings desktops through GIO, picking one row of
 * kSchemas by the Desktop value. Each public call opens the schema through OpenSettings, which
 * fails with a message when the schema or its keys are missing, when the process has only the
 * in-memory backend, or when dconf is the backend and the session bus cannot be reached. Writes go
 * through SetString, which checks UTF-8 and writability, and end with g_settings_sync so that the
 * values are flushed before the call returns. The read calls return an empty path or colour 0
 * where settings cannot be opened.
 */
#include "platform/CGSettingsWallpaper.h"

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include <cstring>
#include <memory>

#include "platform/CSessionBus.h"
#include "platform/DesktopColour.h"
#include "platform/WallpaperStyleValues.h"

namespace platform {

namespace {

// One desktop's wallpaper keys.
struct Schema {
    // Desktop name, used in error messages and returned by Name().
    const char* name;
    const char* id;
    const char* pictureKey;
    bool plainPath;      // the picture key holds a path, not a file URI
    const char* darkKey; // the picture key of the dark style, where the schema has one
};

// By CGSettingsWallpaper::Desktop.
const Schema kSchemas[] = {
    {"GNOME", "org.gnome.desktop.background", "picture-uri", false, "picture-uri-dark"},
    {"Cinnamon", "org.cinnamon.desktop.background", "picture-uri", false, nullptr},
    {"MATE", "org.mate.background", "picture-filename", true, nullptr},
};

constexpr const char* kOptionsKey = "picture-options";
const WallpaperStyleValues<std::string> kStyleWords{"centered", "wallpaper", "stretched"};
constexpr const char* kColourKey = "primary-color";

struct GObjectUnref {
    void operator()(void* object) const { g_object_unref(object); }
};
using SettingsPtr = std::unique_ptr<GSettings, GObjectUnref>;

const Schema& SchemaOf(CGSettingsWallpaper::Desktop desktop)
{
    return kSchemas[static_cast<int>(desktop)];
}

std::string TakeString(gchar* text)
{
    // Takes ownership of a GLib string and frees it; a null pointer gives "".
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

// The schema's settings, or nullptr with `error` set: the schema is not installed,
// or GSettings has nowhere to keep a value (its memory backend forgets everything
// at the end of the process, and dconf needs the session bus).
SettingsPtr OpenSettings(const Schema& schema, std::string& error)
{
    const std::string prefix = std::string(schema.name) + " wallpaper: ";
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    // The lookup is recursive, so schemas from parent sources count as installed too.
    GSettingsSchema* found = source ? g_settings_schema_source_lookup(source, schema.id, TRUE) : nullptr;
    if (!found) {
        error = prefix + "the GSettings schema " + schema.id + " is not installed";
        return nullptr;
    }
    const bool hasKeys = g_settings_schema_has_key(found, schema.pictureKey)
                         && g_settings_schema_has_key(found, kOptionsKey);
    g_settings_schema_unref(found);
    if (!hasKeys) {
        error = prefix + "the GSettings schema " + schema.id + " has no key " + schema.pictureKey;
        return nullptr;
    }
    // The default backend comes with a reference, which is released after its type name has been
    // read.
    GSettingsBackend* backend = g_settings_backend_get_default();
    const char* backendType = G_OBJECT_TYPE_NAME(backend);
    const bool memory = std::strcmp(backendType, "GMemorySettingsBackend") == 0;
    const bool dconf = std::strcmp(backendType, "DConfSettingsBackend") == 0;
    g_object_unref(backend);
    if (memory) {
        error = prefix + "GSettings has no settings store here (only its memory backend), so the desktop "
                         "would never see the change";
        return nullptr;
    }
    if (dconf) {
        // The bus is only opened as a check and is closed again when it goes out of scope.
        CSessionBus bus;
        std::string busError;
        if (!bus.Connect(busError)) {
            error = prefix + "the settings service dconf cannot be reached: " + busError;
            return nullptr;
        }
    }
    return SettingsPtr(g_settings_new(schema.id));
}

bool SetString(GSettings* settings, const Schema& schema, const char* key,
               const std::string& value, std::string& error)
{
    // GSettings strings are UTF-8; a path of other bytes cannot be stored.
    if (!g_utf8_validate(value.c_str(), static_cast<gssize>(value.size()), nullptr)) {
        error = std::string(schema.name) + " wallpaper: " + value + " is not UTF-8, which " + key + " requires";
        return false;
    }
    // Fails when the key is not writable or the value is not accepted.
    if (g_settings_set_string(settings, key, value.c_str()))
        return true;
    error = std::string(schema.name) + " wallpaper: the setting " + key + " of " + schema.id
            + " is locked or does not take the value \"" + value + "\"";
    return false;
}

bool HasKey(GSettings* settings, const char* key)
{
    GSettingsSchema* schema = nullptr;
    // The "settings-schema" property hands out a schema reference, which is released below.
    g_object_get(settings, "settings-schema", &schema, nullptr);
    const bool has = schema && g_settings_schema_has_key(schema, key);
    if (schema)
        g_settings_schema_unref(schema);
    return has;
}

}

CGSettingsWallpaper::CGSettingsWallpaper(Desktop desktop) : m_desktop(desktop) {}

std::string CGSettingsWallpaper::Name() const
{
    return SchemaOf(m_desktop).name;
}

bool CGSettingsWallpaper::ReadStyle(WallpaperStyle& style, std::string& error)
{
    const Schema& schema = SchemaOf(m_desktop);
    const SettingsPtr settings = OpenSettings(schema, error);
    if (!settings)
        return false;
    // The word stored under picture-options is mapped to a style by kStyleWords.
    style = kStyleWords.StyleOf(TakeString(g_settings_get_string(settings.get(), kOptionsKey)));
    return true;
}

bool CGSettingsWallpaper::WriteStyle(WallpaperStyle style, std::string& error)
{
    const Schema& schema = SchemaOf(m_desktop);
    const SettingsPtr settings = OpenSettings(schema, error);
    if (!settings || !SetString(settings.get(), schema, kOptionsKey, kStyleWords.Of(style), error))
        return false;
    g_settings_sync();
    return true;
}

std::string CGSettingsWallpaper::CurrentWallpaper()
{
    const Schema& schema = SchemaOf(m_desktop);
    std::string error;
    const SettingsPtr settings = OpenSettings(schema, error);
    if (!settings)
        return {};
    std::string value = TakeString(g_settings_get_string(settings.get(), schema.pictureKey));
    // MATE stores a plain path; the other desktops store a file URI, which is turned back into a
    // path here, giving "" when it cannot be converted.
    if (schema.plainPath || value.empty())
        return value;
    return TakeString(g_filename_from_uri(value.c_str(), nullptr, nullptr));
}

bool CGSettingsWallpaper::Install(const std::string& path, WallpaperStyle style, std::string& error)
{
    const Schema& schema = SchemaOf(m_desktop);
    const SettingsPtr settings = OpenSettings(schema, error);
    if (!settings)
        return false;
    std::string value = path;
    if (!schema.plainPath) {
        GError* failure = nullptr;
        // g_filename_to_uri fails for a relative path, among other cases, and then sets `failure`.
        gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &failure);
        if (!uri) {
            error = std::string(schema.name) + " wallpaper: " + path + " cannot be written as a file URI: "
                    + failure->message;
            g_error_free(failure);
            return false;
        }
        value = TakeString(uri);
    }
    // The style first, so the desktop draws the new picture once, already in its style.
    if (!SetString(settings.get(), schema, kOptionsKey, kStyleWords.Of(style), error)
        || !SetString(settings.get(), schema, schema.pictureKey, value, error))
        return false;
    // The dark-style key is written only where the installed schema has it, so a schema without it
    // still succeeds.
    if (schema.darkKey && HasKey(settings.get(), schema.darkKey)
        && !SetString(settings.get(), schema, schema.darkKey, value, error))
        return false;
    g_settings_sync();
    return true;
}

std::uint32_t CGSettingsWallpaper::DesktopColour()
{
    const Schema& schema = SchemaOf(m_desktop);
    std::string error;
    const SettingsPtr settings = OpenSettings(schema, error);
    // Colour 0 when the settings cannot be opened or the schema has no primary-color key.
    if (!settings || !HasKey(settings.get(), kColourKey))
        return 0;
    return ParseDesktopColour(TakeString(g_settings_get_string(settings.get(), kColourKey)));
}

}
