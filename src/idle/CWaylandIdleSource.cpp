/*
 * Gets idle notifications from a Wayland compositor through ext-idle-notify-v1 or, when that is
 * absent, KDE's org_kde_kwin_idle. Open connects, binds the first seat and idle globals during one
 * registry roundtrip, and adds the display's socket to the GLib main loop. OnSocket then
 * dispatches incoming events, which the file-local listeners forward to OnIdled and OnResumed.
 * SetTimeout replaces the current notification object with one for the new timeout. An error or
 * hang-up on the socket removes the watch and runs the lost callback.
 */
#include "idle/CWaylandIdleSource.h"

#include <cstdlib>
#include <cstring>

#include <glib-unix.h>
#include <glib.h>
#include <wayland-client.h>

#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"

namespace idle {

namespace {

void Global(void* self, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    static_cast<CWaylandIdleSource*>(self)->OnGlobal(registry, name, interface);
}

// Removed globals are ignored, so a seat that goes away is not noticed here.
void GlobalRemove(void*, wl_registry*, uint32_t) {}

// Static listener tables outlive every proxy that points at them.
const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

void ExtIdled(void* self, ext_idle_notification_v1*)
{
    static_cast<CWaylandIdleSource*>(self)->OnIdled();
}

void ExtResumed(void* self, ext_idle_notification_v1*)
{
    static_cast<CWaylandIdleSource*>(self)->OnResumed();
}

const ext_idle_notification_v1_listener kExtListener = {ExtIdled, ExtResumed};

void KdeIdle(void* self, org_kde_kwin_idle_timeout*)
{
    static_cast<CWaylandIdleSource*>(self)->OnIdled();
}

void KdeResumed(void* self, org_kde_kwin_idle_timeout*)
{
    static_cast<CWaylandIdleSource*>(self)->OnResumed();
}

const org_kde_kwin_idle_timeout_listener kKdeListener = {KdeIdle, KdeResumed};

}

CWaylandIdleSource::CWaylandIdleSource(IdleEvents events, std::function<void()> lost)
    : m_events(std::move(events)), m_lost(std::move(lost))
{
}

std::unique_ptr<CWaylandIdleSource> CWaylandIdleSource::Open(IdleEvents events, std::function<void()> lost,
                                                             std::string& why)
{
    // Without these the library would try "wayland-0" on a session that is not Wayland.
    const char* name = std::getenv("WAYLAND_DISPLAY");
    const char* socket = std::getenv("WAYLAND_SOCKET");
    if ((!name || !name[0]) && (!socket || !socket[0])) {
        why = "not a Wayland session (WAYLAND_DISPLAY is not set)";
        return nullptr;
    }
    std::unique_ptr<CWaylandIdleSource> source(new CWaylandIdleSource(std::move(events), std::move(lost)));
    // A null name lets the library pick the display from the environment. On failure the
    // unique_ptr destroys the source, and its destructor stops early because m_display is null.
    source->m_display = wl_display_connect(nullptr);
    if (!source->m_display) {
        why = std::string("no Wayland compositor answers at ") + (name ? name : "WAYLAND_SOCKET");
        return nullptr;
    }
    source->m_registry = wl_display_get_registry(source->m_display);
    wl_registry_add_listener(source->m_registry, &kRegistryListener, source.get());
    // The roundtrip waits until the server has sent its globals, so OnGlobal has seen each one
    // before the check below.
    wl_display_roundtrip(source->m_display);
    // Both protocols need a seat. On this failure the destructor still disconnects the display.
    if (!source->m_seat || (!source->m_notifier && !source->m_kdeIdle)) {
        why = "the Wayland compositor offers neither ext-idle-notify-v1 nor org_kde_kwin_idle";
        return nullptr;
    }
    // The main loop calls OnSocket only when the socket has data, an error or a hang-up.
    source->m_watch = g_unix_fd_add(wl_display_get_fd(source->m_display),
                                    static_cast<GIOCondition>(G_IO_IN | G_IO_ERR | G_IO_HUP),
                                    &CWaylandIdleSource::OnSocket,
                                    source.get());
    return source;
}

CWaylandIdleSource::~CWaylandIdleSource()
{
    // The watch goes first so no dispatch can reach a source that is being torn down.
    if (m_watch)
        g_source_remove(m_watch);
    if (!m_display)
        return;
    DropNotification();
    if (m_notifier)
        ext_idle_notifier_v1_destroy(m_notifier);
    if (m_kdeIdle)
        org_kde_kwin_idle_destroy(m_kdeIdle);
    if (m_seat)
        wl_seat_destroy(m_seat);
    if (m_registry)
        wl_registry_destroy(m_registry);
    wl_display_disconnect(m_display);
}

const char* CWaylandIdleSource::Name() const
{
    // The choice matches SetTimeout, which prefers ext-idle-notify-v1 whenever it was bound.
    return m_notifier ? "Wayland ext-idle-notify-v1" : "Wayland org_kde_kwin_idle";
}

void CWaylandIdleSource::OnGlobal(wl_registry* registry, unsigned name, const char* interface)
{
    // Only the first global of each kind is kept, bound at version 1.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !m_seat)
        m_seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0 && !m_notifier)
        m_notifier = static_cast<ext_idle_notifier_v1*>(
            wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
    else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0 && !m_kdeIdle)
        m_kdeIdle = static_cast<org_kde_kwin_idle*>(wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
}

void CWaylandIdleSource::DropNotification()
{
    if (m_notification)
        ext_idle_notification_v1_destroy(m_notification);
    // KDE's timeout object is released by a request; the ext one is destroyed.
    if (m_kdeTimeout)
        org_kde_kwin_idle_timeout_release(m_kdeTimeout);
    m_notification = nullptr;
    m_kdeTimeout = nullptr;
}

void CWaylandIdleSource::SetTimeout(unsigned timeoutMs)
{
    DropNotification();
    // When the compositor offers both protocols, ext-idle-notify-v1 is used.
    if (m_notifier) {
        m_notification = ext_idle_notifier_v1_get_idle_notification(m_notifier, timeoutMs, m_seat);
        ext_idle_notification_v1_add_listener(m_notification, &kExtListener, this);
    } else {
        m_kdeTimeout = org_kde_kwin_idle_get_idle_timeout(m_kdeIdle, m_seat, timeoutMs);
        org_kde_kwin_idle_timeout_add_listener(m_kdeTimeout, &kKdeListener, this);
    }
    // The flush sends the requests now. Otherwise they would wait for the next flush in OnSocket,
    // which only runs after incoming data.
    wl_display_flush(m_display);
}

void CWaylandIdleSource::OnIdled()
{
    m_events.idle();
}

void CWaylandIdleSource::OnResumed()
{
    m_events.active();
}

gboolean CWaylandIdleSource::OnSocket(int, GIOCondition condition, void* self)
{
    auto* source = static_cast<CWaylandIdleSource*>(self);
    const bool broken = (condition & (G_IO_ERR | G_IO_HUP)) != 0;
    // dispatch reads events and calls the listeners; a negative result means the connection broke.
    if (broken || wl_display_dispatch(source->m_display) < 0) {
        // Zeroed because returning G_SOURCE_REMOVE ends the watch, so the destructor must not
        // remove it again.
        source->m_watch = 0;
        source->m_lost();
        return G_SOURCE_REMOVE;
    }
    // Sends any requests that the event handlers queued.
    wl_display_flush(source->m_display);
    return G_SOURCE_CONTINUE;
}

}
