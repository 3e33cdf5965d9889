#pragma once

class QScreen;
class QWidget;

namespace platform {

// True when the program's windows live on a Wayland compositor (Qt's wayland
// platform; XWayland counts as X11). There a program cannot grab the keyboard or
// the pointer for a top-level window, place a window, or set a window's opacity:
// the compositor decides all three.
bool IsWaylandSession();

// Makes `screen` the one the top-level `window` covers when it is shown full
// screen. X11: the screen and its geometry. Wayland: the screen's size and the
// screen of the window's platform window (made now), whose output the
// full-screen request names; a position would mean nothing there.
void PutOnScreen(QWidget& window, QScreen* screen);

}
