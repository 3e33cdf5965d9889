#include "platform/CSessionBus.h"

#include <cstdlib>

#include <sys/stat.h>

#include <gio/gio.h>

namespace platform {

namespace {

constexpr int kCallTimeoutMs = 5000;

// The session bus address without GLib's last resort, which would start a bus
// daemon of its own through dbus-launch.
std::string SessionBusAddress()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && address[0])
        return address;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !runtime[0])
        return {};
    const std::string socket = std::string(runtime) + "/bus";
    struct stat info {};
    if (stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode))
        return {};
    return "unix:path=" + socket;
}

std::string TakeMessage(GError* error)
{
    if (!error)
        return "unknown error";
    if (g_dbus_error_is_remote_error(error))
        g_dbus_error_strip_remote_error(error);
    std::string message = error->message;
    g_error_free(error);
    return message;
}

}

CSessionBus::~CSessionBus()
{
    if (!m_connection)
        return;
    g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
    g_object_unref(m_connection);
}

bool CSessionBus::Connect(std::string& error)
{
    if (m_connection)
        return true;
    const std::string address = SessionBusAddress();
    if (address.empty()) {
        error = "no session bus: DBUS_SESSION_BUS_ADDRESS is not set";
        return false;
    }
    GError* failure = nullptr;
    m_connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                          | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &failure);
    if (!m_connection) {
        error = "no session bus at " + address + ": " + TakeMessage(failure);
        return false;
    }
    g_dbus_connection_set_exit_on_close(m_connection, FALSE);
    return true;
}

GVariant* CSessionBus::Call(const char* service, const char* objectPath, const char* interface,
                            const char* method, GVariant* arguments, const char* replyType, std::string& error)
{
    if (!Connect(error)) {
        if (arguments)
            g_variant_unref(g_variant_ref_sink(arguments));
        return nullptr;
    }
    GError* failure = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        m_connection, service, objectPath, interface, method, arguments,
        g_variant_type_checked_(replyType), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &failure);
    if (!reply)
        error = TakeMessage(failure);
    return reply;
}

}
