/*
 * Interns the _NET_SUPPORTING_WM_CHECK atom and reads one window-typed value of that property from
 * the default screen's root window, reporting whether a window manager has set it.
 */
#include "WindowManagerCheck.h"

#include <cstdlib>

namespace e2e {

bool WindowManagerAnnounced(xcb_connection_t* connection)
{
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    // The 1 is only-if-exists, so the atom is never created here; if no client has interned it,
    // the reply holds XCB_ATOM_NONE.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t check = atom->atom;
    std::free(atom);
    if (check == XCB_ATOM_NONE)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    const bool set = property && xcb_get_property_value_length(property) > 0;
    std::free(property);
    return set;
}

}
