#pragma once

#include <string>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GVariant GVariant;

namespace idle {

// The user's session bus for the whole run of the watcher (its signals arrive
// over it): DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus. Never starts a
// bus daemon. nullptr with `error` set when there is none; the caller owns the
// connection (g_object_unref).
GDBusConnection* ConnectSessionBus(std::string& error);

// True when some process owns `name` on `bus` now.
bool NameHasOwner(GDBusConnection* bus, const char* name);

// A method call that waits at most a few seconds for its reply; the reply tuple
// (owned by the caller) or nullptr with `error` set. `arguments` is consumed.
GVariant* CallMethod(GDBusConnection* bus, const char* service, const char* path, const char* interface,
                     const char* method, GVariant* arguments, const char* replyType, std::string& error);

}
