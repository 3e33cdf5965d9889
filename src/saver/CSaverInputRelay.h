#pragma once

#include <QObject>

class QWidget;

namespace saver {

class CSaverWnd;

// Passes the input of a window on another monitor to the saver window: mouse
// moves (in that window's own coordinates, as the saver receives them), mouse
// buttons, keys, and the loss of an activation the window once had. The saver
// window's rules decide; so input on any monitor ends the saver. Installed as an
// event filter of the window it belongs to, which owns it.
class CSaverInputRelay : public QObject {
public:
    CSaverInputRelay(CSaverWnd& owner, QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CSaverWnd& m_owner;
    QWidget& m_window;
    bool m_wasActive = false;
};

}
