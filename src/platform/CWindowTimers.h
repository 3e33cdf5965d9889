#pragma once

#include <functional>
#include <map>
#include <memory>

#include <QObject>

class QTimer;

namespace platform {

// Window timers keyed by small fixed ids, as the saver's windows number them.
// A timer repeats until it is stopped; starting an id that runs restarts it with
// the new period. Expiries arrive on the owning thread's event loop and go to the
// one handler given at construction. Window thread only.
class CWindowTimers {
public:
    explicit CWindowTimers(std::function<void(int id)> onTimer);
    ~CWindowTimers();
    CWindowTimers(const CWindowTimers&) = delete;
    CWindowTimers& operator=(const CWindowTimers&) = delete;

    void Start(int id, int periodMs);
    // Stopping an id that does not run does nothing.
    void Stop(int id);
    void StopAll();
    bool IsActive(int id) const;
    // The period of a running timer; -1 when the id does not run.
    int Period(int id) const;

private:
    std::function<void(int)> m_onTimer;
    std::map<int, std::unique_ptr<QTimer>> m_timers;
};

}
