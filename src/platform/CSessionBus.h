#pragma once

#include <string>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GVariant GVariant;

namespace platform {

// A private connection to the user's session bus, made for one operation and closed
// with the object: no process-wide connection is kept, so every operation sees the
// bus that DBUS_SESSION_BUS_ADDRESS names at that moment. Without that variable the
// bus at $XDG_RUNTIME_DIR/bus is used; no bus daemon is ever started.
class CSessionBus {
public:
    CSessionBus() = default;
    ~CSessionBus();
    CSessionBus(const CSessionBus&) = delete;
    CSessionBus& operator=(const CSessionBus&) = delete;

    // True when connected; otherwise `error` says why ("no session bus ...").
    bool Connect(std::string& error);

    // Calls `method` of `interface` on `objectPath` of `service` with `arguments`
    // (a floating tuple, consumed; nullptr for none) and waits for the reply, at most
    // a few seconds; a service the bus knows how to start is started. Returns the
    // reply tuple of type `replyType`, owned by the caller (g_variant_unref);
    // nullptr with `error` set to the bus's message on failure.
    GVariant* Call(const char* service, const char* objectPath, const char* interface, const char* method,
                   GVariant* arguments, const char* replyType, std::string& error);

private:
    GDBusConnection* m_connection = nullptr;
};

}
