#include "saver/CHostedSaverWnd.h"

#include <memory>

#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/X11Window.h"

namespace saver {

CHostedSaverWnd* CHostedSaverWnd::CreateHostedWindow(std::uint32_t hostWindow)
{
    if (hostWindow == 0)
        hostWindow = platform::GetX11RootWindow();
    auto saver = std::make_unique<CHostedSaverWnd>(hostWindow);
    // Before anything else: a host may send SIGTERM right after the start, and the
    // default action would end the process without storing the index.
    saver->EndOnTerminationSignals();
    if (!saver->m_host.Embed(*saver))
        return nullptr;
    saver->m_host.WatchForLoss([window = saver.get()] { window->PostClose(); });
    saver->Timers().Start(kTimerOnlineStart, kOnlineStartMs);
    // From here the window owns itself: a close request deletes it.
    return saver.release();
}

CHostedSaverWnd::CHostedSaverWnd(std::uint32_t hostWindow)
    : m_host(hostWindow)
{
    // A child of the host's window: no frame, no stacking of its own.
    setWindowFlags(Qt::Window);
    setFocusPolicy(Qt::NoFocus);
}

void CHostedSaverWnd::mouseMoveEvent(QMouseEvent* event)
{
    event->ignore();
}

void CHostedSaverWnd::mousePressEvent(QMouseEvent* event)
{
    event->ignore();
}

void CHostedSaverWnd::keyPressEvent(QKeyEvent* event)
{
    event->ignore();
}

void CHostedSaverWnd::changeEvent(QEvent* event)
{
    // Past CSaverWnd, whose rule ends the saver when it loses activation.
    CSlideshowWnd::changeEvent(event);
}

}
