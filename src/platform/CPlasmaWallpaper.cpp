/*
 * Sets and reads KDE Plasma's wallpaper by building desktop scripts as text and running them
 * through plasmashell's evaluateScript on the session bus. SetScript writes the image plugin's
 * Image and FillMode on every desktop and prints how many it changed, and RunSetScript turns a
 * count of zero into an error. ReadScript prints the first desktop's values as "key=value" lines,
 * which ValueOf picks out of the output. Paths are passed as file URIs and escaped as JavaScript
 * string literals.
 */
#include "platform/CPlasmaWallpaper.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <gio/gio.h>

#include "platform/CSessionBus.h"
#include "platform/WallpaperStyleValues.h"

namespace platform {

namespace {

constexpr const char* kService = "org.kde.plasmashell";
constexpr const char* kPath = "/PlasmaShell";
constexpr const char* kInterface = "org.kde.PlasmaShell";
// FillMode numbers in style order: 6 centred, 3 tiled, 0 stretched.
constexpr WallpaperStyleValues<int> kFillModes{6, 3, 0};

// The lines that select the image plugin's settings of desktop `d`.
constexpr const char* kSelectGroup =
    "    d.wallpaperPlugin = \"org.kde.image\";\n"
    "    d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n";

// `text` as a JavaScript string literal.
std::string Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Quotes and backslashes get a backslash; control bytes and bytes from 0x7F upwards become
        // \xHH, so a tab becomes \x09.
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string ValueOf(const std::string& output, const std::string& key)
{
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        // Returns the rest of the first line that starts with "key=": "changed=2" gives "2" for
        // key "changed"; a missing key gives "".
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return {};
}

std::string Prefix()
{
    return "KDE Plasma wallpaper: ";
}

}

std::string CPlasmaWallpaper::SetScript(const std::string* fileUri, WallpaperStyle style)
{
    std::string script = "var all = desktops();\n"
                         "var changed = 0;\n"
                         "for (var i = 0; i < all.length; ++i) {\n"
                         "    var d = all[i];\n";
    script += kSelectGroup;
    // WriteStyle passes no URI, so only FillMode is written and the picture stays as it is.
    if (fileUri)
        script += "    d.writeConfig(\"Image\", " + Quoted(*fileUri) + ");\n";
    script += "    d.writeConfig(\"FillMode\", " + std::to_string(kFillModes.Of(style)) + ");\n"
              "    changed += 1;\n"
              "}\n"
              "print(\"changed=\" + changed + \"\\n\");\n";
    return script;
}

std::string CPlasmaWallpaper::ReadScript()
{
    std::string script = "var all = desktops();\n"
                         "if (all.length > 0) {\n"
                         "    var d = all[0];\n";
    script += kSelectGroup;
    script += "    print(\"Image=\" + d.readConfig(\"Image\") + \"\\n\");\n"
              "    print(\"FillMode=\" + d.readConfig(\"FillMode\") + \"\\n\");\n"
              "}\n";
    return script;
}

bool CPlasmaWallpaper::Evaluate(const std::string& script, std::string& output, std::string& error)
{
    CSessionBus bus;
    std::string failure;
    if (!bus.Connect(failure)) {
        error = Prefix() + failure;
        return false;
    }
    GVariant* reply = bus.Call(kService, kPath, kInterface, "evaluateScript", g_variant_new("(s)", script.c_str()),
                               "(s)", failure);
    if (!reply) {
        error = Prefix() + "plasmashell did not run the desktop script: " + failure;
        return false;
    }
    const gchar* text = nullptr;
    // "&s" borrows the string from the reply, so it is copied into `output` before the reply is
    // released.
    g_variant_get(reply, "(&s)", &text);
    output = text ? text : "";
    g_variant_unref(reply);
    return true;
}

bool CPlasmaWallpaper::RunSetScript(const std::string& script, std::string& error)
{
    std::string output;
    if (!Evaluate(script, output, error))
        return false;
    // A missing or non-numeric count converts to 0 and is treated as no desktop changed.
    if (std::atoi(ValueOf(output, "changed").c_str()) > 0)
        return true;
    error = Prefix() + "plasmashell has no desktop to set";
    return false;
}

bool CPlasmaWallpaper::ReadValues(std::string& image, std::string& fillMode, std::string& error)
{
    std::string output;
    if (!Evaluate(ReadScript(), output, error))
        return false;
    image = ValueOf(output, "Image");
    fillMode = ValueOf(output, "FillMode");
    return true;
}

bool CPlasmaWallpaper::ReadStyle(WallpaperStyle& style, std::string& error)
{
    std::string image;
    std::string fillMode;
    if (!ReadValues(image, fillMode, error))
        return false;
    // A desktop that never stored a FillMode counts as Center.
    style = fillMode.empty() ? WallpaperStyle::Center : kFillModes.StyleOf(std::atoi(fillMode.c_str()));
    return true;
}

std::string CPlasmaWallpaper::CurrentWallpaper()
{
    std::string image;
    std::string fillMode;
    std::string error;
    if (!ReadValues(image, fillMode, error) || image.empty())
        return {};
    gchar* path = g_filename_from_uri(image.c_str(), nullptr, nullptr);
    // Image values that are not file URIs are kept only when they are absolute paths; anything
    // else gives "".
    if (!path)
        return image.rfind('/', 0) == 0 ? image : std::string();
    std::string result = path;
    g_free(path);
    return result;
}

bool CPlasmaWallpaper::WriteStyle(WallpaperStyle style, std::string& error)
{
    return RunSetScript(SetScript(nullptr, style), error);
}

bool CPlasmaWallpaper::Install(const std::string& path, WallpaperStyle style, std::string& error)
{
    GError* failure = nullptr;
    // The conversion needs an absolute path; on failure `failure` holds GLib's reason.
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &failure);
    if (!uri) {
        error = Prefix() + path + " cannot be written as a file URI: " + failure->message;
        g_error_free(failure);
        return false;
    }
    const std::string fileUri = uri;
    g_free(uri);
    return RunSetScript(SetScript(&fileUri, style), error);
}

}
