// A stand-in for NetworkManager on a private bus (the session bus its environment
// names): owns org.freedesktop.NetworkManager and reports the properties State,
// Connectivity and Metered of /org/freedesktop/NetworkManager with the numbers
// given as its three arguments. Runs until SIGTERM.
#include <cstdlib>

#include <gio/gio.h>
#include <glib-unix.h>

namespace {

// Introspection data with three read-only uint32 properties and no methods, so property reads are
// the only calls this object serves.
constexpr const char* kInterface = R"(<node>
  <interface name="org.freedesktop.NetworkManager">
    <property name="State" type="u" access="read"/>
    <property name="Connectivity" type="u" access="read"/>
    <property name="Metered" type="u" access="read"/>
  </interface>
</node>)";

// Set once from the arguments before the loop runs; GetProperty only reads them.
guint32 g_state = 0;
guint32 g_connectivity = 0;
guint32 g_metered = 0;

GVariant* GetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError**, gpointer)
{
    // Any name other than State or Connectivity falls through to Metered.
    if (g_str_equal(name, "State"))
        return g_variant_new_uint32(g_state);
    if (g_str_equal(name, "Connectivity"))
        return g_variant_new_uint32(g_connectivity);
    return g_variant_new_uint32(g_metered);
}

void OnBusAcquired(GDBusConnection* connection, const gchar*, gpointer)
{
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
    // With method_call and set_property left null, only property reads are answered.
    static const GDBusInterfaceVTable vtable = {nullptr, GetProperty, nullptr, {}};
    g_dbus_connection_register_object(connection, "/org/freedesktop/NetworkManager", node->interfaces[0], &vtable,
                                      nullptr, nullptr, nullptr);
    g_dbus_node_info_unref(node);
}

// Losing the name, or never getting it, ends the loop, and main returns 0.
void OnNameLost(GDBusConnection*, const gchar*, gpointer loop)
{
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
}

gboolean OnTerminate(gpointer loop)
{
    // Runs from the main loop rather than inside the signal handler; G_SOURCE_REMOVE drops the
    // source after its one use.
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

}

int main(int argc, char** argv)
{
    // Exactly three numbers are required; anything else exits with 2.
    if (argc != 4)
        return 2;
    // strtoul is not checked, so an argument that is not a number reports 0.
    g_state = static_cast<guint32>(std::strtoul(argv[1], nullptr, 10));
    g_connectivity = static_cast<guint32>(std::strtoul(argv[2], nullptr, 10));
    g_metered = static_cast<guint32>(std::strtoul(argv[3], nullptr, 10));
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_unix_signal_add(SIGTERM, OnTerminate, loop);
    // The object is registered in OnBusAcquired, before the name is owned, so a client that sees
    // the name also finds the object.
    g_bus_own_name(G_BUS_TYPE_SESSION, "org.freedesktop.NetworkManager", G_BUS_NAME_OWNER_FLAGS_NONE, OnBusAcquired,
                   nullptr, OnNameLost, loop, nullptr);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    return 0;
}
