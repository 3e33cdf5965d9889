#include "platform/CX11HostWindow.h"

#include <cmath>

#include <QWidget>
#include <QWindow>

#include "platform/X11Window.h"

namespace platform {

CX11HostWindow::CX11HostWindow(std::uint32_t hostWindow) : m_hostWindow(hostWindow)
{
    QObject::connect(&m_poll, &QTimer::timeout, this, &CX11HostWindow::Check);
}

bool CX11HostWindow::Embed(QWidget& widget) const
{
    int width = 0;
    int height = 0;
    if (!GetX11WindowSize(m_hostWindow, &width, &height))
        return false;
    QWindow* host = QWindow::fromWinId(m_hostWindow);
    if (!host)
        return false;
    // The native window must exist before it can become the host's child.
    widget.winId();
    widget.windowHandle()->setParent(host);
    // Qt reports a foreign window's size as 0 x 0, and sizes widgets in device
    // independent pixels.
    const qreal ratio = widget.devicePixelRatioF() > 0 ? widget.devicePixelRatioF() : 1.0;
    widget.setGeometry(0, 0, static_cast<int>(std::ceil(width / ratio)), static_cast<int>(std::ceil(height / ratio)));
    widget.show();
    return true;
}

void CX11HostWindow::WatchForLoss(std::function<void()> onGone)
{
    m_onGone = std::move(onGone);
    m_poll.start(kPollMs);
}

void CX11HostWindow::Check()
{
    int width = 0;
    int height = 0;
    if (GetX11WindowSize(m_hostWindow, &width, &height))
        return;
    m_poll.stop();
    if (m_onGone)
        m_onGone();
}

}
