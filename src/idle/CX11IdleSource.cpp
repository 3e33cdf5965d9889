/*
 * Reports idle and active by asking the X server for its MIT-SCREEN-SAVER idle count, since it
 * sends no event for this. Open connects and finds the root window of the display's screen. The
 * socket watch only notices a broken connection. SetTimeout starts the cycle: Check queries the
 * count, raises the events and arms a one-shot timer through ScheduleCheck, and OnTimer runs Check
 * again, with m_idle and m_lastIdleMs carrying state between checks.
 */
#include "idle/CX11IdleSource.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <glib-unix.h>
#include <glib.h>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

namespace idle {

namespace {

// Period of the checks while idle, so the first input is noticed up to this late.
constexpr unsigned kWhileIdleCheckMs = 1000;

}

CX11IdleSource::CX11IdleSource(IdleEvents events, std::function<void()> lost)
    : m_events(std::move(events)), m_lost(std::move(lost))
{
}

std::unique_ptr<CX11IdleSource> CX11IdleSource::Open(IdleEvents events, std::function<void()> lost,
                                                     std::string& why)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !display[0]) {
        why = "no X display (DISPLAY is not set)";
        return nullptr;
    }
    std::unique_ptr<CX11IdleSource> source(new CX11IdleSource(std::move(events), std::move(lost)));
    int screenNumber = 0;
    // With a null name xcb reads DISPLAY itself and sets screenNumber from it; a nullptr return
    // below still runs the destructor, which disconnects.
    source->m_connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(source->m_connection)) {
        why = std::string("no X server answers at ") + display;
        return nullptr;
    }
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(source->m_connection, &xcb_screensaver_id);
    if (!extension || !extension->present) {
        why = std::string("the X server at ") + display + " lacks the MIT-SCREEN-SAVER extension";
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(source->m_connection));
    // Steps to the display's screen, e.g. ":0.1" gives 1 and skips the first root.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        why = std::string("the X server at ") + display + " has no screen " + std::to_string(screenNumber);
        return nullptr;
    }
    source->m_root = screens.data->root;
    source->m_watch = g_unix_fd_add(xcb_get_file_descriptor(source->m_connection),
                                    static_cast<GIOCondition>(G_IO_IN | G_IO_ERR | G_IO_HUP),
                                    &CX11IdleSource::OnSocket, source.get());
    return source;
}

CX11IdleSource::~CX11IdleSource()
{
    // The GLib sources go first, so no callback runs on a closed connection.
    if (m_timer)
        g_source_remove(m_timer);
    if (m_watch)
        g_source_remove(m_watch);
    if (m_connection)
        xcb_disconnect(m_connection);
}

void CX11IdleSource::SetTimeout(unsigned timeoutMs)
{
    m_timeoutMs = timeoutMs;
    // Cleared so the new timeout is measured afresh and may report idle again without an active
    // between.
    m_idle = false;
    Check();
}

bool CX11IdleSource::QueryIdleMs(unsigned& idleMs)
{
    // One blocking round trip; the reply is allocated with malloc and released with free.
    xcb_screensaver_query_info_reply_t* reply = xcb_screensaver_query_info_reply(
        m_connection, xcb_screensaver_query_info(m_connection, m_root), nullptr);
    if (!reply)
        return false;
    idleMs = reply->ms_since_user_input;
    std::free(reply);
    return true;
}

void CX11IdleSource::Check()
{
    unsigned idleMs = 0;
    if (!QueryIdleMs(idleMs)) {
        // No timer is armed after a failed query, so checking resumes only on the next SetTimeout.
        if (xcb_connection_has_error(m_connection))
            m_lost();
        return;
    }
    if (m_idle) {
        // Input resets the server's count: it fell below what it was.
        if (idleMs < m_lastIdleMs) {
            m_idle = false;
            m_events.active();
            // Waits out the rest of the timeout from the input, e.g. timeout 300000 and idle 400
            // gives 299600; min keeps the subtraction from wrapping.
            ScheduleCheck(m_timeoutMs - std::min(idleMs, m_timeoutMs));
            return;
        }
        m_lastIdleMs = idleMs;
        ScheduleCheck(kWhileIdleCheckMs);
        return;
    }
    if (idleMs >= m_timeoutMs) {
        m_idle = true;
        // The timer is armed before the callback, so a SetTimeout called from inside it replaces
        // this timer.
        m_lastIdleMs = idleMs;
        ScheduleCheck(kWhileIdleCheckMs);
        m_events.idle();
        return;
    }
    // E.g. timeout 300000 and idle 120000 checks again after 180000, the earliest the timeout can
    // be reached.
    ScheduleCheck(m_timeoutMs - idleMs);
}

void CX11IdleSource::ScheduleCheck(unsigned delayMs)
{
    if (m_timer)
        g_source_remove(m_timer);
    // A zero delay would spin: the server counts in whole milliseconds.
    m_timer = g_timeout_add(std::max(delayMs, m_idle ? kWhileIdleCheckMs : 1u), &CX11IdleSource::OnTimer, this);
}

int CX11IdleSource::OnTimer(void* self)
{
    auto* source = static_cast<CX11IdleSource*>(self);
    // Zeroed first, since this source ends by returning G_SOURCE_REMOVE and ScheduleCheck must not
    // remove it.
    source->m_timer = 0;
    source->Check();
    return G_SOURCE_REMOVE;
}

gboolean CX11IdleSource::OnSocket(int, GIOCondition condition, void* self)
{
    auto* source = static_cast<CX11IdleSource*>(self);
    // The watcher asks for no events; whatever arrives (errors) is dropped.
    while (xcb_generic_event_t* event = xcb_poll_for_event(source->m_connection))
        std::free(event);
    if ((condition & (G_IO_ERR | G_IO_HUP)) != 0 || xcb_connection_has_error(source->m_connection)) {
        // Zeroed because returning G_SOURCE_REMOVE ends the watch, so the destructor does not
        // remove it again.
        source->m_watch = 0;
        source->m_lost();
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

unsigned CX11IdleSource::Atom(const char* name)
{
    // only_if_exists is 1: no atom is created, and a name nobody interned gives XCB_ATOM_NONE.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const unsigned atom = reply->atom;
    std::free(reply);
    return atom;
}

bool CX11IdleSource::ActiveWindowIsFullScreen()
{
    const unsigned activeAtom = Atom("_NET_ACTIVE_WINDOW");
    const unsigned stateAtom = Atom("_NET_WM_STATE");
    const unsigned fullScreenAtom = Atom("_NET_WM_STATE_FULLSCREEN");
    if (activeAtom == XCB_ATOM_NONE || stateAtom == XCB_ATOM_NONE || fullScreenAtom == XCB_ATOM_NONE)
        return false;
    xcb_get_property_reply_t* active = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, m_root, activeAtom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    if (!active)
        return false;
    xcb_window_t window = XCB_WINDOW_NONE;
    // Only a 32-bit value of at least one item is read; otherwise window stays XCB_WINDOW_NONE.
    if (active->format == 32 && xcb_get_property_value_length(active) >= 4)
        std::memcpy(&window, xcb_get_property_value(active), sizeof window);
    std::free(active);
    if (window == XCB_WINDOW_NONE)
        return false;
    // A full list of states is short; 64 atoms is far more than any manager sets.
    xcb_get_property_reply_t* states = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, stateAtom, XCB_ATOM_ATOM, 0, 64), nullptr);
    if (!states)
        return false;
    bool fullScreen = false;
    if (states->format == 32) {
        // The value length counts bytes, four per atom.
        const int count = xcb_get_property_value_length(states) / 4;
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(states));
        for (int i = 0; i < count && !fullScreen; ++i)
            fullScreen = atoms[i] == fullScreenAtom;
    }
    std::free(states);
    return fullScreen;
}

}
