/*
 * Relays a window's input to the saver window: mouse moves, button and key presses go to the
 * owner's handlers and are consumed; activation changes are only watched, and a loss is reported
 * once the window had been active.
 */
#include "saver/CSaverInputRelay.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "saver/CSaverWnd.h"

namespace saver {

CSaverInputRelay::CSaverInputRelay(CSaverWnd& owner, QWidget& window)
    : QObject(&window), m_owner(owner), m_window(window)
{
    window.installEventFilter(this);
}

bool CSaverInputRelay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_window)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
        // The position stays in the watched window's own coordinates, not mapped to the saver
        // window.
        m_owner.OnMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        return true;
    case QEvent::MouseButtonPress:
        m_owner.OnMouseButton();
        return true;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        m_owner.OnKey(key->key(), key->modifiers());
        return true;
    }
    case QEvent::ActivationChange:
        // Only a window that was active can lose activation.
        if (m_window.isActiveWindow())
            m_wasActive = true;
        else if (m_wasActive)
            m_owner.OnDeactivate();
        // Not consumed, so the window still handles it.
        return false;
    default:
        return false;
    }
}

}
