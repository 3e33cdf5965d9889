// A stand-in of GNOME's idle monitor and session manager on the bus that
// DBUS_SESSION_BUS_ADDRESS names, for the watcher's tests where mutter and
// gnome-session cannot run. It prints "ready" once both names are owned and one
// line per watch call. The test drives it through org.zandoro.Test on "/":
// BecomeIdle fires every idle watch, BecomeActive every user-active watch (which
// are one-shot, as GNOME's are), SetInhibited(b) sets what IsInhibited answers.
#include <cstdio>
#include <map>
#include <string>

#include <gio/gio.h>

namespace {

// The three interfaces are kept in a fixed order, because main registers each object by its index
// into node->interfaces; reordering them here changes which object answers which interface.
const char* const kIntrospection =
    "<node>"
    " <interface name='org.gnome.Mutter.IdleMonitor'>"
    "  <method name='AddIdleWatch'><arg type='t' direction='in'/><arg type='u' direction='out'/></method>"
    "  <method name='AddUserActiveWatch'><arg type='u' direction='out'/></method>"
    "  <method name='RemoveWatch'><arg type='u' direction='in'/></method>"
    "  <signal name='WatchFired'><arg type='u'/></signal>"
    " </interface>"
    " <interface name='org.gnome.SessionManager'>"
    "  <method name='IsInhibited'><arg type='u' direction='in'/><arg type='b' direction='out'/></method>"
    " </interface>"
    " <interface name='org.zandoro.Test'>"
    "  <method name='BecomeIdle'/>"
    "  <method name='BecomeActive'/>"
    "  <method name='SetInhibited'><arg type='b' direction='in'/></method>"
    " </interface>"
    "</node>";

constexpr const char* kMonitorPath = "/org/gnome/Mutter/IdleMonitor/Core";

// Shared by every callback through the user-data pointer; it lives in main's frame for as long as
// the main loop runs.
struct State {
    GDBusConnection* bus = nullptr;
    std::map<guint32, bool> watches; // id -> is an idle watch
    // Ids start at 1 and only grow, so an id that was removed is never handed out again and 0 is
    // never returned.
    guint32 nextId = 1;
    bool inhibited = false;
    // Counts acquired bus names; main asks for two, so "ready" is printed when this count reaches
    // 2.
    int owned = 0;
};

// Flushing after each line matters because stdout to a pipe is block-buffered, and the test reads
// the lines while this process keeps running.
void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Emits WatchFired with the id of every watch of the asked kind. Idle watches stay registered;
// user-active watches are erased once fired. With watches {1: idle, 2: active}, BecomeActive emits
// WatchFired(2) and leaves only watch 1.
void Fire(State& state, bool idleWatches)
{
    for (auto it = state.watches.begin(); it != state.watches.end();) {
        if (it->second != idleWatches) {
            ++it;
            continue;
        }
        // A null destination broadcasts the signal to every listener on the bus.
        g_dbus_connection_emit_signal(state.bus, nullptr, kMonitorPath, "org.gnome.Mutter.IdleMonitor", "WatchFired",
                                      g_variant_new("(u)", it->first), nullptr);
        // erase returns the following iterator, so both branches advance exactly once and the loop
        // never uses an erased iterator.
        it = idleWatches ? std::next(it) : state.watches.erase(it);
    }
}

// One handler serves all three registered interfaces and dispatches on the method name alone; the
// interface name and the object path are ignored.
void OnCall(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant* parameters,
            GDBusMethodInvocation* invocation, gpointer data)
{
    State& state = *static_cast<State*>(data);
    const std::string name = method;
    if (name == "AddIdleWatch") {
        guint64 interval = 0;
        g_variant_get(parameters, "(t)", &interval);
        // The watch is stored first, and nextId is incremented only after it has served as both
        // the map key and the returned id.
        state.watches[state.nextId] = true;
        // The interval is printed as received, in milliseconds; the test matches lines such as
        // "AddIdleWatch 3000".
        Say("AddIdleWatch " + std::to_string(interval));
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", state.nextId++));
    } else if (name == "AddUserActiveWatch") {
        state.watches[state.nextId] = false;
        Say("AddUserActiveWatch");
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", state.nextId++));
    } else if (name == "RemoveWatch") {
        guint32 id = 0;
        g_variant_get(parameters, "(u)", &id);
        // erase ignores an unknown id, so RemoveWatch always succeeds.
        state.watches.erase(id);
        Say("RemoveWatch");
        g_dbus_method_invocation_return_value(invocation, nullptr);
    } else if (name == "IsInhibited") {
        guint32 flags = 0;
        g_variant_get(parameters, "(u)", &flags);
        // True only when inhibited is set and the caller's flags include the bit of value 8: with
        // inhibited set, flags 12 gives true and flags 4 gives false.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", state.inhibited && (flags & 8u)));
    } else if (name == "SetInhibited") {
        gboolean inhibited = FALSE;
        g_variant_get(parameters, "(b)", &inhibited);
        state.inhibited = inhibited;
        g_dbus_method_invocation_return_value(invocation, nullptr);
    } else {
        // Any name left here is treated as a test-interface call; BecomeIdle fires the idle
        // watches, and every other name fires the user-active watches.
        Fire(state, name == "BecomeIdle");
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
}

void OnNameAcquired(GDBusConnection*, const char*, gpointer data)
{
    State& state = *static_cast<State*>(data);
    // The test addresses its calls to the monitor's name, so "ready" waits until both names are
    // owned.
    if (++state.owned == 2)
        Say("ready");
}

void OnNameLost(GDBusConnection*, const char* name, gpointer)
{
    // A lost name is only reported; the process keeps running, so a missing "ready" is what the
    // test sees.
    std::fprintf(stderr, "gnome stand-in: lost %s\n", name);
}

}

int main()
{
    State state;
    GError* error = nullptr;
    state.bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!state.bus) {
        std::fprintf(stderr, "gnome stand-in: %s\n", error->message);
        return 1;
    }
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    // Only the method-call handler is set: the interfaces declare no properties.
    const GDBusInterfaceVTable vtable = {OnCall, nullptr, nullptr, {}};
    const struct {
        const char* path;
        int interface;
    } objects[] = {{kMonitorPath, 0}, {"/org/gnome/SessionManager", 1}, {"/", 2}};
    for (const auto& object : objects)
        g_dbus_connection_register_object(state.bus, object.path, node->interfaces[object.interface], &vtable, &state,
                                          nullptr, nullptr);
    // Both names are owned on the same connection, so every object above is reachable under either
    // name; the test calls "/" through the monitor's name.
    for (const char* name : {"org.gnome.Mutter.IdleMonitor", "org.gnome.SessionManager"})
        g_bus_own_name_on_connection(state.bus, name, G_BUS_NAME_OWNER_FLAGS_NONE, OnNameAcquired, OnNameLost, &state,
                                     nullptr);
    // The loop runs until the process is killed.
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(loop);
    return 0;
}
