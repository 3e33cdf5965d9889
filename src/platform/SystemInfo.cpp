/*
 * Answers fixed version and screen-depth queries for the program's feature decisions.
 */
#include "platform/SystemInfo.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

int GetWindowsVersionClass()
{
    return 7;
}

int GetDisplayBitsPerPixel()
{
    // Screens exist only under a GUI application, so anything else gets 32.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 32;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->depth() : 32;
}

}
