#include "platform/X11Window.h"

#include <cstdlib>

#include <QGuiApplication>

#include <xcb/xcb.h>

namespace platform {

namespace {

// One connection for the process, opened on first use and kept: the preview
// asks every half second whether its host still exists.
xcb_connection_t* Connection()
{
    static xcb_connection_t* connection = [] () -> xcb_connection_t* {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return nullptr;
        }
        return c;
    }();
    return connection;
}

}

bool GetX11WindowSize(std::uint32_t id, int* width, int* height)
{
    xcb_connection_t* connection = Connection();
    if (!connection || id == 0)
        return false;
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), &error);
    std::free(error);
    if (!reply)
        return false;
    *width = reply->width;
    *height = reply->height;
    std::free(reply);
    return true;
}

std::uint32_t GetX11RootWindow()
{
    xcb_connection_t* connection = Connection();
    if (!connection)
        return 0;
    // The default screen is the one DISPLAY names (":0.1" is screen 1).
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen))
        std::free(host);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (; screens.rem > 0 && screen > 0; --screen)
        xcb_screen_next(&screens);
    return screens.rem > 0 ? screens.data->root : 0;
}

}

namespace platform {

void FlushWindowSystem()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application)
        return;
    // Other platforms may answer for X11 without a connection of their own.
    auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->connection())
        xcb_flush(x11->connection());
}

}
