#include "platform/CInputGrab.h"

#include <QWidget>
#include <QWindow>

#include "platform/WindowSystem.h"

namespace platform {

CInputGrab::CInputGrab(QWidget& window) : m_window(&window)
{
    m_retry.setInterval(kRetryMs);
    QObject::connect(&m_retry, &QTimer::timeout, [this] { TryGrabs(); });
}

CInputGrab::~CInputGrab()
{
    Release();
}

void CInputGrab::Start()
{
    // Wayland grabs only for popups. The compositor gives the keys to the focused
    // window and the pointer to the window under it, so full-screen windows on
    // every output see all input without a grab.
    if (IsWaylandSession())
        return;
    m_since.start();
    TryGrabs();
    if (!(m_keyboard && m_pointer))
        m_retry.start();
}

void CInputGrab::Release()
{
    m_retry.stop();
    if (!m_window)
        return;
    if (m_keyboard)
        m_window->releaseKeyboard();
    if (m_pointer)
        m_window->releaseMouse();
    m_keyboard = false;
    m_pointer = false;
}

void CInputGrab::TryGrabs()
{
    if (!m_window || m_since.elapsed() > kRetryLimitMs) {
        m_retry.stop();
        return;
    }
    QWindow* handle = m_window->windowHandle();
    // Not viewable yet: the window system would refuse both grabs.
    if (!handle || !handle->isExposed())
        return;
    // The platform window answers whether the grab holds; the widget calls then
    // make Qt deliver keys and pointer events to this window as well.
    if (!m_keyboard && handle->setKeyboardGrabEnabled(true)) {
        m_keyboard = true;
        m_window->grabKeyboard();
    }
    if (!m_pointer && handle->setMouseGrabEnabled(true)) {
        m_pointer = true;
        m_window->grabMouse();
    }
    if (m_keyboard && m_pointer)
        m_retry.stop();
}

}
