/*
 * Builds a frameless, always-on-top black window over one extra screen, whose input an
 * event-filter relay forwards to the saver window.
 */
#include "saver/CSaverMultiMonitorWnd.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include "platform/WindowSystem.h"
#include "saver/CSaverInputRelay.h"
#include "saver/CSaverWnd.h"

namespace saver {

CSaverMultiMonitorWnd::CSaverMultiMonitorWnd(CSaverWnd& owner, QScreen* screen)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    new CSaverInputRelay(owner, *this);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::BlankCursor);
    setMouseTracking(true);
    platform::PutOnScreen(*this, screen);
}

void CSaverMultiMonitorWnd::paintEvent(QPaintEvent* event)
{
    // With opaque painting, areas left undrawn are undefined, so each exposed rectangle is filled
    // black.
    QPainter(this).fillRect(event->rect(), Qt::black);
}

}
