#pragma once

#include <memory>
#include <string>

#include "idle/IIdleSource.h"

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GVariant GVariant;

namespace idle {

// GNOME's idle monitor, org.gnome.Mutter.IdleMonitor on the session bus (GNOME on
// Wayland and on X11): an idle watch for the timeout and, once it fired, a
// one-shot user-active watch. Event driven through the WatchFired signal. GNOME
// leaves inhibitors to whoever asks, so the watcher asks the session manager.
class CMutterIdleSource final : public IIdleSource {
public:
    // nullptr with `why` set when nobody owns the monitor's name on `bus`. The bus
    // must outlive the source. `lost` runs when the monitor leaves the bus.
    static std::unique_ptr<CMutterIdleSource> Open(GDBusConnection* bus, IdleEvents events,
                                                   std::function<void()> lost, std::string& why);
    ~CMutterIdleSource() override;

    const char* Name() const override { return "GNOME org.gnome.Mutter.IdleMonitor"; }
    void SetTimeout(unsigned timeoutMs) override;
    bool HonoursInhibitors() const override { return false; }

private:
    CMutterIdleSource(GDBusConnection* bus, IdleEvents events, std::function<void()> lost);
    unsigned AddWatch(const char* method, GVariant* arguments);
    void RemoveWatch(unsigned& id);
    void OnWatchFired(unsigned id);
    static void OnSignal(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                         void* self);
    static void OnNameVanished(GDBusConnection*, const char*, void* self);

    GDBusConnection* m_bus;
    IdleEvents m_events;
    std::function<void()> m_lost;
    unsigned m_subscription = 0;
    unsigned m_nameWatch = 0;
    unsigned m_idleWatch = 0;
    unsigned m_activeWatch = 0;
};

}
