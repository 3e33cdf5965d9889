/*
 * Decides whether motion is reduced: the iReduceMotion setting answers directly, and otherwise the
 * desktop's own animation setting is read anew at each call. A Plasma session reads kdeglobals
 * from the user's configuration folder; any other session asks GSettings. KdeGlobalsReduceMotion
 * parses the file's text without touching the file itself.
 */
#include "platform/ReducedMotion.h"

#include <gio/gio.h>

#include <cstdlib>
#include <sstream>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "platform/WallpaperBackends.h"

namespace platform {

namespace {

// The stored values of iReduceMotion.
enum MotionSetting {
    kFollowDesktop = 0,
    kAlwaysReduce = 1,
    kNeverReduce = 2,
};

constexpr const char* kInterfaceSchema = "org.gnome.desktop.interface";
constexpr const char* kAnimationsKey = "enable-animations";
// kdeglobals is small; a file beyond this is no configuration file.
constexpr qint64 kMaxKdeGlobalsBytes = 1 << 20;

// Strips spaces, tabs and the \r of CRLF files from both ends; a line of only those becomes empty.
std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool GnomeAnimationsOff()
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    // GSettings aborts on an unknown schema or key, so both are checked before g_settings_new and
    // g_settings_get_boolean.
    GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, kInterfaceSchema, TRUE) : nullptr;
    if (!schema)
        return false;
    const bool hasKey = g_settings_schema_has_key(schema, kAnimationsKey);
    g_settings_schema_unref(schema);
    if (!hasKey)
        return false;
    GSettings* settings = g_settings_new(kInterfaceSchema);
    const bool enabled = g_settings_get_boolean(settings, kAnimationsKey);
    g_object_unref(settings);
    return !enabled;
}

bool KdeAnimationsOff()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QFile file(QDir(folder).filePath(QStringLiteral("kdeglobals")));
    // A missing file reports size 0 and then fails to open, so it reads as no wish.
    if (file.size() > kMaxKdeGlobalsBytes || !file.open(QIODevice::ReadOnly))
        return false;
    return KdeGlobalsReduceMotion(file.readAll().toStdString());
}

}

bool KdeGlobalsReduceMotion(const std::string& kdeglobals)
{
    std::istringstream lines(kdeglobals);
    std::string line;
    bool inKdeGroup = false;
    std::string factor;
    while (std::getline(lines, line)) {
        line = Trimmed(line);
        if (!line.empty() && line.front() == '[') {
            // Each group header switches the state, so a later [KDE] group counts again.
            inKdeGroup = line == "[KDE]";
            continue;
        }
        const auto equals = line.find('=');
        if (inKdeGroup && equals != std::string::npos && Trimmed(line.substr(0, equals)) == "AnimationDurationFactor")
            factor = Trimmed(line.substr(equals + 1));
    }
    if (factor.empty())
        return false;
    char* end = nullptr;
    const double value = std::strtod(factor.c_str(), &end);
    // The whole value must be a number. For example, "0" and "0.0" ask for no motion, while "0.5"
    // and "0,0" do not.
    return end && *end == '\0' && value == 0.0;
}

bool DesktopReducesMotion()
{
    const char* current = std::getenv("XDG_CURRENT_DESKTOP");
    // An unset XDG_CURRENT_DESKTOP is passed as an empty string.
    if (WallpaperDesktopOf(current ? current : "") == WallpaperDesktop::Plasma)
        return KdeAnimationsOff();
    return GnomeAnimationsOff();
}

bool MotionReduced()
{
    switch (app::CSettingsStore::ReadInt(app::Settings::iReduceMotion)) {
    case kAlwaysReduce:
        return true;
    case kNeverReduce:
        return false;
    // 0 and any value other than 1 or 2 follow the desktop.
    default:
        return DesktopReducesMotion();
    }
}

}
