#pragma once

#include <functional>

namespace idle {

// What a source of the session's idle state reports: `idle` once the user has
// given no input for the timeout, `active` at the first input after that. Both run
// on the main loop's thread. After a new timeout a source may report `idle` again
// without an `active` between.
struct IdleEvents {
    std::function<void()> idle;
    std::function<void()> active;
};

// One way of learning the session's idle time (a Wayland protocol, a D-Bus
// service, an X extension). Made by its class's Open, which fails when the
// session does not offer it.
class IIdleSource {
public:
    virtual ~IIdleSource() = default;
    // The source's name for the log: the protocol, service or extension.
    virtual const char* Name() const = 0;
    // Sets the idle time and arms the source afresh.
    virtual void SetTimeout(unsigned timeoutMs) = 0;
    // True when the compositor itself holds back idle reports while an inhibitor
    // is held, so the watcher need not ask anybody else.
    virtual bool HonoursInhibitors() const = 0;
};

}
