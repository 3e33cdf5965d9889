#include "saver/CHostedSaverWnd.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

#include "platform/X11Window.h"

namespace saver {

namespace {

// How often the saver asks whether its host window still exists: nothing tells
// a child when its foreign parent goes.
constexpr int kHostPollMs = 500;

}

CHostedSaverWnd* CHostedSaverWnd::CreateHostedWindow(std::uint32_t hostWindow)
{
    if (hostWindow == 0)
        hostWindow = platform::GetX11RootWindow();
    int width = 0;
    int height = 0;
    if (!platform::GetX11WindowSize(hostWindow, &width, &height))
        return nullptr;
    QWindow* host = QWindow::fromWinId(hostWindow);
    if (!host)
        return nullptr;

    auto* saver = new CHostedSaverWnd(hostWindow);
    // The native window must exist before it can become the host's child; Qt
    // reports a foreign window's size as 0 x 0, so the size comes from X.
    saver->winId();
    saver->windowHandle()->setParent(host);
    saver->setGeometry(0, 0, width, height);
    saver->show();
    saver->EndOnTerminationSignals();
    saver->Timers().Start(kTimerOnlineStart, kOnlineStartMs);
    return saver;
}

CHostedSaverWnd::CHostedSaverWnd(std::uint32_t hostWindow)
    : m_hostWindow(hostWindow)
{
    // A child of the host's window: no frame, no stacking of its own.
    setWindowFlags(Qt::Window);
    setFocusPolicy(Qt::NoFocus);
    QObject::connect(&m_hostPoll, &QTimer::timeout, this, &CHostedSaverWnd::CheckHostWindow);
    m_hostPoll.start(kHostPollMs);
}

void CHostedSaverWnd::CheckHostWindow()
{
    int width = 0;
    int height = 0;
    if (platform::GetX11WindowSize(m_hostWindow, &width, &height))
        return;
    m_hostPoll.stop();
    PostClose();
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
