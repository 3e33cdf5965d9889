#include "platform/WindowSystem.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace platform {

bool IsWaylandSession()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void PutOnScreen(QWidget& window, QScreen* screen)
{
    if (!screen)
        return;
    if (!IsWaylandSession()) {
        window.setScreen(screen);
        window.setGeometry(screen->geometry());
        return;
    }
    // The widget's own screen setting does not reach a platform window made
    // later without a geometry to go by: set it on the platform window itself.
    // The size is the screen's from the start, as the compositor's full-screen
    // size comes only after the window is shown.
    window.resize(screen->size());
    window.winId();
    window.windowHandle()->setScreen(screen);
}

}
