/*
 * Reads and writes the wallpaper settings of the xfconf channel xfce4-desktop over the session
 * bus. ListBackdrops connects a CSessionBus, fetches every property under /backdrop in one call,
 * keeps each last-image that matches the backdrop pattern, and attaches the image-style stored
 * beside it. The list is sorted by base, so the first entry is the same whatever order the reply
 * has. Each public method opens its own bus and lists the backdrops anew. ReadStyle and
 * CurrentWallpaper use the first backdrop; SetAll writes every backdrop and stops at the first
 * write that fails.
 */
#include "platform/CXfconfWallpaper.h"

#include <algorithm>
#include <regex>
#include <vector>

#include <gio/gio.h>

#include "platform/CSessionBus.h"
#include "platform/WallpaperStyleValues.h"

namespace platform {

namespace {

constexpr const char* kService = "org.xfce.Xfconf";
constexpr const char* kPath = "/org/xfce/Xfconf";
constexpr const char* kInterface = "org.xfce.Xfconf";
constexpr const char* kChannel = "xfce4-desktop";
constexpr const char* kImageSuffix = "/last-image";
constexpr const char* kStyleSuffix = "/image-style";
// The image-style numbers for the three styles; Of turns a style into its number, and StyleOf
// turns a stored number back into a style.
constexpr WallpaperStyleValues<int> kStyleNumbers{1, 2, 3};

// The channel's backdrops: each property .../workspaceN/last-image without its
// last component, sorted; with the picture path each one holds.
struct Backdrop {
    std::string base;
    std::string image;
    int style = -1; // -1 when the backdrop has no image-style yet
};

// The property must end with `suffix`; callers only pass names that passed the regex or ends_with.
// For example, ".../workspace0/last-image" with "/last-image" gives ".../workspace0".
std::string WithoutSuffix(const std::string& property, const char* suffix)
{
    return property.substr(0, property.size() - std::char_traits<char>::length(suffix));
}

std::string Prefix()
{
    return "XFCE wallpaper: ";
}

// Appends to `backdrops` and fails when the bus, the call or the channel yields no backdrop. The
// connection is left open on `bus` for the SetProperty calls that follow.
bool ListBackdrops(CSessionBus& bus, std::vector<Backdrop>& backdrops, std::string& error)
{
    std::string failure;
    if (!bus.Connect(failure)) {
        error = Prefix() + failure;
        return false;
    }
    // GetAllProperties with the prefix "/backdrop" answers with one a{sv} that holds every
    // property below it.
    GVariant* reply = bus.Call(kService, kPath, kInterface, "GetAllProperties",
                               g_variant_new("(ss)", kChannel, "/backdrop"), "(a{sv})", failure);
    if (!reply) {
        error = Prefix() + "the settings service xfconfd gives no backdrops: " + failure;
        return false;
    }
    // Only a full screen/monitor/workspace path counts as a backdrop; style properties are matched
    // only by suffix and are kept only when a backdrop with the same base exists.
    static const std::regex kImage("^/backdrop/screen[^/]+/monitor[^/]+/workspace[^/]+/last-image$");
    // Styles are collected apart from the images because the dictionary may list a style before
    // its image.
    std::vector<std::pair<std::string, int>> styles;
    GVariantIter* properties = nullptr;
    g_variant_get(reply, "(a{sv})", &properties);
    const gchar* name = nullptr;
    GVariant* value = nullptr;
    // g_variant_iter_loop frees `name` and `value` on the next turn, so both are copied into
    // std::string before the loop goes on.
    while (g_variant_iter_loop(properties, "{&sv}", &name, &value)) {
        const std::string property = name;
        const GVariantClass type = g_variant_classify(value);
        if (std::regex_match(property, kImage)) {
            // A last-image that is not a string still counts as a backdrop, with an empty picture
            // path.
            const char* path = type == G_VARIANT_CLASS_STRING ? g_variant_get_string(value, nullptr) : "";
            backdrops.push_back({WithoutSuffix(property, kImageSuffix), path, -1});
        } else if (property.ends_with(kStyleSuffix) && type == G_VARIANT_CLASS_INT32) {
            styles.emplace_back(WithoutSuffix(property, kStyleSuffix), g_variant_get_int32(value));
        }
    }
    g_variant_iter_free(properties);
    g_variant_unref(reply);
    std::sort(backdrops.begin(), backdrops.end(),
              [](const Backdrop& a, const Backdrop& b) { return a.base < b.base; });
    // When two style properties share a base, the one listed last wins.
    for (Backdrop& backdrop : backdrops)
        for (const auto& [base, style] : styles)
            if (base == backdrop.base)
                backdrop.style = style;
    if (backdrops.empty()) {
        error = Prefix() + "the channel " + kChannel + " has no backdrop yet (start the XFCE desktop once)";
        return false;
    }
    return true;
}

// `bus` must already be connected, which ListBackdrops does. g_variant_new takes over the floating
// `value`, so the caller does not unref it.
bool SetProperty(CSessionBus& bus, const std::string& property, GVariant* value, std::string& error)
{
    std::string failure;
    GVariant* reply = bus.Call(kService, kPath, kInterface, "SetProperty",
                               g_variant_new("(ssv)", kChannel, property.c_str(), value), "()", failure);
    if (!reply) {
        error = Prefix() + "the settings service xfconfd did not store " + property + ": " + failure;
        return false;
    }
    g_variant_unref(reply);
    return true;
}

// Sets the style, and the picture when `path` is given, on every backdrop.
bool SetAll(const std::string* path, WallpaperStyle style, std::string& error)
{
    // xfconf strings are UTF-8; a path of other bytes cannot be stored.
    if (path && !g_utf8_validate(path->c_str(), static_cast<gssize>(path->size()), nullptr)) {
        error = Prefix() + *path + " is not UTF-8, which last-image requires";
        return false;
    }
    CSessionBus bus;
    std::vector<Backdrop> backdrops;
    if (!ListBackdrops(bus, backdrops, error))
        return false;
    // The style is written before the picture. When one write fails, the loop stops and the writes
    // before it stay stored.
    for (const Backdrop& backdrop : backdrops) {
        if (!SetProperty(bus, backdrop.base + kStyleSuffix,
                         g_variant_new_int32(kStyleNumbers.Of(style)), error))
            return false;
        if (path && !SetProperty(bus, backdrop.base + kImageSuffix, g_variant_new_string(path->c_str()), error))
            return false;
    }
    return true;
}

}

bool CXfconfWallpaper::ReadStyle(WallpaperStyle& style, std::string& error)
{
    CSessionBus bus;
    std::vector<Backdrop> backdrops;
    if (!ListBackdrops(bus, backdrops, error))
        return false;
    // front() always exists, because ListBackdrops fails on an empty list. A -1 (no image-style
    // yet) goes to StyleOf like any other stored number.
    style = kStyleNumbers.StyleOf(backdrops.front().style);
    return true;
}

bool CXfconfWallpaper::WriteStyle(WallpaperStyle style, std::string& error)
{
    // A null path makes SetAll write only the style.
    return SetAll(nullptr, style, error);
}

std::string CXfconfWallpaper::CurrentWallpaper()
{
    CSessionBus bus;
    std::vector<Backdrop> backdrops;
    std::string error;
    // The error text is dropped here; an unreachable service reads as no wallpaper.
    if (!ListBackdrops(bus, backdrops, error))
        return {};
    return backdrops.front().image;
}

bool CXfconfWallpaper::Install(const std::string& path, WallpaperStyle style, std::string& error)
{
    return SetAll(&path, style, error);
}

}
