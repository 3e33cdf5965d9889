// GIO before Qt: Qt's "signals" keyword would break GIO's headers.
#include <gio/gio.h>

#include "platform/OnlineCheck.h"

#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"

namespace platform {

namespace {

constexpr const char* kService = "org.freedesktop.NetworkManager";
constexpr const char* kObjectPath = "/org/freedesktop/NetworkManager";
// NetworkManager answers within milliseconds; a bus that hangs must not keep the
// saver's start waiting for long.
constexpr int kCallTimeoutMs = 1000;

// NetworkManager's numbers: NMState, NMConnectivityState, NMMetered.
constexpr guint32 kStateUnknown = 0;
constexpr guint32 kStateConnectedGlobal = 70;
constexpr guint32 kConnectivityNone = 1;
constexpr guint32 kMeteredYes = 1;
constexpr guint32 kMeteredGuessYes = 3;

// A private connection, so that each check sees the bus the environment names now
// and nothing stays open between checks. Null when there is no bus.
GDBusConnection* Connect(const std::string& busAddress)
{
    std::string address = busAddress;
    if (address.empty()) {
        gchar* system = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
        if (!system)
            return nullptr;
        address = system;
        g_free(system);
    }
    const auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                                         | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    return g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, nullptr);
}

void Disconnect(GDBusConnection* connection)
{
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
}

// All of NetworkManager's properties as a{sv}; null when it is not on the bus.
// NetworkManager is never started for the question.
GVariant* ReadProperties(GDBusConnection* connection)
{
    GVariant* reply = g_dbus_connection_call_sync(connection, kService, kObjectPath, "org.freedesktop.DBus.Properties",
                                                  "GetAll", g_variant_new("(s)", kService),
                                                  G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                  kCallTimeoutMs, nullptr, nullptr);
    if (!reply)
        return nullptr;
    GVariant* properties = g_variant_get_child_value(reply, 0);
    g_variant_unref(reply);
    return properties;
}

// A property NetworkManager does not report reads as "unknown" (0 in all three).
guint32 Number(GVariant* properties, const char* name)
{
    guint32 value = 0;
    if (!g_variant_lookup(properties, name, "u", &value))
        return 0;
    return value;
}

bool PropertiesAllowGoingOnline(GVariant* properties)
{
    const guint32 state = Number(properties, "State");
    const guint32 connectivity = Number(properties, "Connectivity");
    const guint32 metered = Number(properties, "Metered");
    if (state != kStateUnknown && state < kStateConnectedGlobal)
        return false;
    if (connectivity == kConnectivityNone)
        return false;
    return metered != kMeteredYes && metered != kMeteredGuessYes;
}

}

bool OnlineCheckAllows()
{
    if (!app::CSettingsStore::ReadFlag(app::Settings::bCheckNoConnectionIfOffline))
        return true;
    return NetworkAllowsGoingOnline();
}

bool NetworkAllowsGoingOnline(const std::string& busAddress)
{
    GDBusConnection* connection = Connect(busAddress);
    if (!connection)
        return true;
    GVariant* properties = ReadProperties(connection);
    Disconnect(connection);
    if (!properties)
        return true;
    const bool allowed = PropertiesAllowGoingOnline(properties);
    g_variant_unref(properties);
    return allowed;
}

}
