/*
 * Opens a session-bus connection on first use, keeps it for the object's life and makes blocking
 * method calls on it, turning GLib errors into plain messages; the destructor closes and releases
 * the connection.
 */
#include "platform/CSessionBus.h"

#include <gio/gio.h>

#include "idle/SessionBus.h"

namespace platform {

namespace {

constexpr int kCallTimeoutMs = 5000;

std::string TakeMessage(GError* error)
{
    if (!error)
        return "unknown error";
    // Removes the remote error name that GDBus puts before a service's message; the GError is
    // freed below, so the caller must not use it afterwards.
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
    m_connection = idle::ConnectSessionBus(error);
    return m_connection != nullptr;
}

GVariant* CSessionBus::Call(const char* service, const char* objectPath, const char* interface,
                            const char* method, GVariant* arguments, const char* replyType, std::string& error)
{
    if (!Connect(error)) {
        // Sinks and releases a floating argument tuple, so the tuple is consumed on this path as
        // well as by the call.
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
