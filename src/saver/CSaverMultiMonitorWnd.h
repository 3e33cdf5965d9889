#pragma once

#include <QWidget>

class QScreen;

namespace saver {

class CSaverWnd;

// A blank black window over one of the other screens while the saver runs: a
// normal window full screen on that screen (a window manager may keep tool
// windows below its panels), shown without taking the activation. It has no
// rules of its own: mouse, key and activation input goes to the saver window,
// so input on any screen ends the saver. Owned by the saver window.
class CSaverMultiMonitorWnd : public QWidget {
    Q_OBJECT

public:
    CSaverMultiMonitorWnd(CSaverWnd& owner, QScreen* screen);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}
