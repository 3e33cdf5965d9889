/*
 * Asks desktop services over the session bus whether idle is held back; AskFlag turns any failed
 * call into false with answered cleared.
 */
#include "idle/IdleInhibitors.h"

#include <string>

#include <gio/gio.h>

#include "idle/SessionBus.h"

namespace idle {

namespace {

constexpr guint32 kInhibitIdle = 8;

// Calls a method that answers one boolean; nullopt-like: false in `answered`
// when the call failed.
bool AskFlag(GDBusConnection* bus, const char* service, const char* path, const char* interface,
             const char* method, GVariant* arguments, bool& answered)
{
    answered = false;
    std::string ignored;
    // The error text is dropped; a failure only leaves answered false.
    GVariant* reply = CallMethod(bus, service, path, interface, method, arguments, "(b)", ignored);
    if (!reply)
        return false;
    gboolean flag = FALSE;
    g_variant_get(reply, "(b)", &flag);
    g_variant_unref(reply);
    answered = true;
    return flag;
}

}

bool GnomeSessionInhibitsIdle(GDBusConnection* bus)
{
    if (!bus)
        return false;
    bool answered = false;
    // answered is not read here, so a failed call counts as not inhibited.
    return AskFlag(bus, "org.gnome.SessionManager", "/org/gnome/SessionManager", "org.gnome.SessionManager",
                   "IsInhibited", g_variant_new("(u)", kInhibitIdle), answered);
}

bool DesktopInhibitsIdle(GDBusConnection* bus, bool& answered)
{
    answered = false;
    if (!bus)
        return false;
    bool screenSaverAnswered = false;
    // NameHasOwner first, so an absent service is never called.
    if (NameHasOwner(bus, "org.freedesktop.ScreenSaver") &&
        AskFlag(bus, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
                "GetActive", nullptr, screenSaverAnswered)) {
        answered = true;
        return true;
    }
    bool powerAnswered = false;
    const bool inhibited =
        NameHasOwner(bus, "org.freedesktop.PowerManagement") &&
        AskFlag(bus, "org.freedesktop.PowerManagement", "/org/freedesktop/PowerManagement/Inhibit",
                "org.freedesktop.PowerManagement.Inhibit", "HasInhibit", nullptr, powerAnswered);
    // A GetActive answer of false is not kept: answered follows only the PowerManagement call, so
    // with that service absent it is false.
    answered = powerAnswered;
    return inhibited;
}

}
