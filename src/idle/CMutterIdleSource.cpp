/*
 * Works with GNOME's idle monitor over the session bus. Open checks that the monitor's name has an
 * owner, subscribes to its WatchFired signal and watches the name so that its loss runs the lost
 * callback. SetTimeout replaces both watches with a fresh idle watch. When that watch fires,
 * OnWatchFired adds a user-active watch and reports idle; when the active watch fires, its id is
 * forgotten and activity is reported. A watch id of 0 means none, which is also what AddWatch
 * returns on failure.
 */
#include "idle/CMutterIdleSource.h"

#include <cstdio>

#include <gio/gio.h>

#include "idle/SessionBus.h"

namespace idle {

namespace {

constexpr const char* kService = "org.gnome.Mutter.IdleMonitor";
constexpr const char* kPath = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr const char* kInterface = "org.gnome.Mutter.IdleMonitor";

}

// The bus pointer is only borrowed; the caller keeps the connection alive.
CMutterIdleSource::CMutterIdleSource(GDBusConnection* bus, IdleEvents events, std::function<void()> lost)
    : m_bus(bus), m_events(std::move(events)), m_lost(std::move(lost))
{
}

std::unique_ptr<CMutterIdleSource> CMutterIdleSource::Open(GDBusConnection* bus, IdleEvents events,
                                                           std::function<void()> lost, std::string& why)
{
    if (!bus) {
        why = "no session bus for GNOME's idle monitor";
        return nullptr;
    }
    // With no owner, Open returns nullptr and the watcher goes on to the X11 source.
    if (!NameHasOwner(bus, kService)) {
        why = std::string("no GNOME idle monitor (") + kService + " is not on the session bus)";
        return nullptr;
    }
    std::unique_ptr<CMutterIdleSource> source(new CMutterIdleSource(bus, std::move(events), std::move(lost)));
    // The raw pointer as user data stays valid because the destructor unsubscribes before the
    // object goes.
    source->m_subscription = g_dbus_connection_signal_subscribe(
        bus, kService, kInterface, "WatchFired", kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        &CMutterIdleSource::OnSignal, source.get(), nullptr);
    source->m_nameWatch = g_bus_watch_name_on_connection(bus, kService, G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr,
                                                         &CMutterIdleSource::OnNameVanished, source.get(), nullptr);
    return source;
}

CMutterIdleSource::~CMutterIdleSource()
{
    RemoveWatch(m_idleWatch);
    RemoveWatch(m_activeWatch);
    if (m_subscription)
        g_dbus_connection_signal_unsubscribe(m_bus, m_subscription);
    if (m_nameWatch)
        g_bus_unwatch_name(m_nameWatch);
}

// A failed call is logged and yields 0, so no signal will match that watch.
unsigned CMutterIdleSource::AddWatch(const char* method, GVariant* arguments)
{
    std::string error;
    GVariant* reply = CallMethod(m_bus, kService, kPath, kInterface, method, arguments, "(u)", error);
    if (!reply) {
        std::fprintf(stderr, "zandoro-idle: %s\n", error.c_str());
        return 0;
    }
    guint32 id = 0;
    g_variant_get(reply, "(u)", &id);
    g_variant_unref(reply);
    return id;
}

// Takes the id by reference to clear it. A failed removal is ignored, since the monitor may
// already have left the bus.
void CMutterIdleSource::RemoveWatch(unsigned& id)
{
    if (id == 0)
        return;
    std::string ignored;
    if (GVariant* reply = CallMethod(m_bus, kService, kPath, kInterface, "RemoveWatch", g_variant_new("(u)", id), "()",
                                     ignored))
        g_variant_unref(reply);
    id = 0;
}

void CMutterIdleSource::SetTimeout(unsigned timeoutMs)
{
    RemoveWatch(m_idleWatch);
    RemoveWatch(m_activeWatch);
    // The timeout goes as a 64-bit millisecond count. The active watch is added only once idle has
    // fired.
    m_idleWatch = AddWatch("AddIdleWatch", g_variant_new("(t)", static_cast<guint64>(timeoutMs)));
}

void CMutterIdleSource::OnWatchFired(unsigned id)
{
    // Failed watches are stored as 0, so a signal carrying 0 must not match them.
    if (id == 0)
        return;
    if (id == m_idleWatch) {
        // The idle watch stays armed and fires again after the next activity; the
        // user-active watch is one-shot.
        if (m_activeWatch == 0)
            m_activeWatch = AddWatch("AddUserActiveWatch", nullptr);
        m_events.idle();
        return;
    }
    if (id == m_activeWatch) {
        // One-shot: the monitor drops it after firing, so it is only forgotten here and never
        // removed.
        m_activeWatch = 0;
        m_events.active();
    }
}

void CMutterIdleSource::OnSignal(GDBusConnection*, const char*, const char*, const char*, const char*,
                                 GVariant* parameters, void* self)
{
    // Signals whose parameters are not a single uint32 are ignored.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(u)")))
        return;
    guint32 id = 0;
    g_variant_get(parameters, "(u)", &id);
    static_cast<CMutterIdleSource*>(self)->OnWatchFired(id);
}

void CMutterIdleSource::OnNameVanished(GDBusConnection*, const char*, void* self)
{
    static_cast<CMutterIdleSource*>(self)->m_lost();
}

}
