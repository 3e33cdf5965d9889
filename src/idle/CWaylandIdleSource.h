#pragma once

#include <memory>
#include <string>

#include <glib.h>

#include "idle/IIdleSource.h"

struct wl_display;
struct wl_registry;
struct wl_seat;
struct ext_idle_notifier_v1;
struct ext_idle_notification_v1;
struct org_kde_kwin_idle;
struct org_kde_kwin_idle_timeout;

namespace idle {

// The compositor's idle notification: ext-idle-notify-v1 where offered, else
// org_kde_kwin_idle. Event driven: the compositor's socket is a source of the
// GLib main loop, and the compositor honours idle inhibitors itself.
class CWaylandIdleSource final : public IIdleSource {
public:
    // nullptr with `why` set when no compositor answers or it offers neither
    // protocol. `lost` runs when the compositor goes away.
    static std::unique_ptr<CWaylandIdleSource> Open(IdleEvents events, std::function<void()> lost,
                                                    std::string& why);
    ~CWaylandIdleSource() override;

    const char* Name() const override;
    void SetTimeout(unsigned timeoutMs) override;
    bool HonoursInhibitors() const override { return true; }

    // Called by the protocol listeners.
    void OnIdled();
    void OnResumed();
    void OnGlobal(wl_registry* registry, unsigned name, const char* interface);

private:
    CWaylandIdleSource(IdleEvents events, std::function<void()> lost);
    void DropNotification();
    static gboolean OnSocket(int fd, GIOCondition condition, void* self);

    IdleEvents m_events;
    std::function<void()> m_lost;
    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_seat* m_seat = nullptr;
    ext_idle_notifier_v1* m_notifier = nullptr;
    org_kde_kwin_idle* m_kdeIdle = nullptr;
    ext_idle_notification_v1* m_notification = nullptr;
    org_kde_kwin_idle_timeout* m_kdeTimeout = nullptr;
    unsigned m_watch = 0;
};

}
