#include "saver/CSaverMultiMonitorWnd.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "platform/WindowSystem.h"
#include "saver/CSaverWnd.h"

namespace saver {

CSaverMultiMonitorWnd::CSaverMultiMonitorWnd(CSaverWnd& owner, QScreen* screen)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_owner(owner)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::BlankCursor);
    setMouseTracking(true);
    platform::PutOnScreen(*this, screen);
}

void CSaverMultiMonitorWnd::paintEvent(QPaintEvent* event)
{
    QPainter(this).fillRect(event->rect(), Qt::black);
}

void CSaverMultiMonitorWnd::mouseMoveEvent(QMouseEvent* event)
{
    // Positions in this window's own coordinates, as the saver receives them.
    m_owner.OnMouseMove(event->position().toPoint());
}

void CSaverMultiMonitorWnd::mousePressEvent(QMouseEvent*)
{
    m_owner.OnMouseButton();
}

void CSaverMultiMonitorWnd::keyPressEvent(QKeyEvent* event)
{
    m_owner.OnKey(event->key(), event->modifiers());
}

void CSaverMultiMonitorWnd::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow())
        m_wasActive = true;
    else if (m_wasActive)
        m_owner.OnDeactivate();
}

}
