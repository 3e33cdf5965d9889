#pragma once

#include <memory>
#include <string>

#include <glib.h>

#include "idle/IIdleSource.h"

typedef struct xcb_connection_t xcb_connection_t;

namespace idle {

// The X server's idle time from the MIT-SCREEN-SAVER extension. X sends no event
// when a given idle time is reached, so the source asks: while the user is active
// it asks once when the timeout could be reached at the earliest (any input in
// between only moves that later), and after `idle` once a second until the next
// input. One query is a single round trip to the server.
class CX11IdleSource final : public IIdleSource {
public:
    // nullptr with `why` set when no X server answers or it lacks the extension.
    // `lost` runs when the X connection breaks.
    static std::unique_ptr<CX11IdleSource> Open(IdleEvents events, std::function<void()> lost, std::string& why);
    ~CX11IdleSource() override;

    const char* Name() const override { return "X11 MIT-SCREEN-SAVER"; }
    void SetTimeout(unsigned timeoutMs) override;
    bool HonoursInhibitors() const override { return false; }

    // True when the window the window manager calls active is full screen
    // (_NET_ACTIVE_WINDOW, _NET_WM_STATE_FULLSCREEN); false without such a manager.
    bool ActiveWindowIsFullScreen();

private:
    CX11IdleSource(IdleEvents events, std::function<void()> lost);
    void Check();
    void ScheduleCheck(unsigned delayMs);
    bool QueryIdleMs(unsigned& idleMs);
    unsigned Atom(const char* name);
    static int OnTimer(void* self);
    static gboolean OnSocket(int fd, GIOCondition condition, void* self);

    IdleEvents m_events;
    std::function<void()> m_lost;
    xcb_connection_t* m_connection = nullptr;
    unsigned m_root = 0;
    unsigned m_timeoutMs = 0;
    bool m_idle = false;
    unsigned m_lastIdleMs = 0;
    unsigned m_timer = 0;
    unsigned m_watch = 0;
};

}
