#include "platform/CWindowTimers.h"

#include <QTimer>

namespace platform {

CWindowTimers::CWindowTimers(std::function<void(int id)> onTimer)
    : m_onTimer(std::move(onTimer))
{
}

CWindowTimers::~CWindowTimers() = default;

void CWindowTimers::Start(int id, int periodMs)
{
    auto& timer = m_timers[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        timer->setTimerType(Qt::PreciseTimer);
        // The handler may stop or restart this very timer, or stop all of them;
        // the QTimer object itself stays alive until this helper goes.
        QObject::connect(timer.get(), &QTimer::timeout, [this, id] {
            if (IsActive(id))
                m_onTimer(id);
        });
    }
    timer->start(periodMs < 0 ? 0 : periodMs);
}

void CWindowTimers::Stop(int id)
{
    auto it = m_timers.find(id);
    if (it != m_timers.end())
        it->second->stop();
}

void CWindowTimers::StopAll()
{
    for (auto& [id, timer] : m_timers)
        timer->stop();
}

bool CWindowTimers::IsActive(int id) const
{
    auto it = m_timers.find(id);
    return it != m_timers.end() && it->second->isActive();
}

int CWindowTimers::Period(int id) const
{
    auto it = m_timers.find(id);
    if (it == m_timers.end() || !it->second->isActive())
        return -1;
    return it->second->interval();
}

}
