/*
 * Opens the session bus and makes synchronous calls on it, turning each GError into a plain
 * message. SessionBusAddress picks the address. ConnectSessionBus authenticates and registers with
 * the bus daemon. CallMethod, which NameHasOwner also uses, waits at most kCallTimeoutMs for a
 * reply of one given type.
 */
#include "idle/SessionBus.h"

#include <cstdlib>

#include <gio/gio.h>
#include <sys/stat.h>

namespace idle {

namespace {

constexpr int kCallTimeoutMs = 5000;

std::string SessionBusAddress()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && address[0])
        return address;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !runtime[0])
        return {};
    // The fallback is used only when a socket really exists there.
    const std::string socket = std::string(runtime) + "/bus";
    struct stat info {};
    if (stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode))
        return {};
    return "unix:path=" + socket;
}

std::string TakeMessage(GError* gerror)
{
    if (!gerror)
        return "unknown error";
    // Removes the remote error name GDBus puts before the text, keeping the service's own message;
    // the GError is freed here.
    if (g_dbus_error_is_remote_error(gerror))
        g_dbus_error_strip_remote_error(gerror);
    std::string message = gerror->message;
    g_error_free(gerror);
    return message;
}

}

GDBusConnection* ConnectSessionBus(std::string& error)
{
    const std::string address = SessionBusAddress();
    if (address.empty()) {
        error = "no session bus (neither DBUS_SESSION_BUS_ADDRESS nor $XDG_RUNTIME_DIR/bus)";
        return nullptr;
    }
    GError* gerror = nullptr;
    // These flags make it authenticate and register with the bus daemon, which a message-bus
    // connection needs before calling services.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &gerror);
    if (!bus) {
        error = "no session bus at " + address + ": " + TakeMessage(gerror);
        return nullptr;
    }
    // A closed bus then never ends the process.
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    return bus;
}

bool NameHasOwner(GDBusConnection* bus, const char* name)
{
    std::string ignored;
    GVariant* reply = CallMethod(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                 "NameHasOwner", g_variant_new("(s)", name), "(b)", ignored);
    // A failed query counts as not owned.
    if (!reply)
        return false;
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

GVariant* CallMethod(GDBusConnection* bus, const char* service, const char* path, const char* interface,
                     const char* method, GVariant* arguments, const char* replyType, std::string& error)
{
    GError* gerror = nullptr;
    // The expected type makes GDBus fail a reply of any other type, so the callers' g_variant_get
    // with that format matches; NO_AUTO_START fails a call to a service that is not running
    // instead of starting it.
    GVariant* reply = g_dbus_connection_call_sync(bus, service, path, interface, method, arguments,
                                                  G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                  kCallTimeoutMs, nullptr, &gerror);
    if (!reply)
        error = std::string(service) + " " + method + ": " + TakeMessage(gerror);
    return reply;
}

}
