#pragma once

typedef struct _GDBusConnection GDBusConnection;

namespace idle {

// What holds the saver back when a source does not leave that to the compositor.
// Each answers "no" when the service it asks is missing or fails: a broken
// desktop service must not keep the saver away for good.

// GNOME: org.gnome.SessionManager IsInhibited with the idle flag (8).
bool GnomeSessionInhibitsIdle(GDBusConnection* bus);

// The desktop's answer for X11 sessions. `answered` is false when the session bus
// offers neither service, so the caller falls back to its own rule:
// - org.freedesktop.ScreenSaver GetActive: the desktop's own saver is on screen;
// - org.freedesktop.PowerManagement.Inhibit HasInhibit: an application holds an
//   inhibitor (the ScreenSaver interface has no query for its inhibitors).
bool DesktopInhibitsIdle(GDBusConnection* bus, bool& answered);

}
