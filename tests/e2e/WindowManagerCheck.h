#pragma once

#include <xcb/xcb.h>

namespace e2e {

// True once a window manager announced itself on the default screen's root
// window (_NET_SUPPORTING_WM_CHECK is set).
bool WindowManagerAnnounced(xcb_connection_t* connection);

}
