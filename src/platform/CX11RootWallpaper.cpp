/*
 * Draws a picture onto the X root window. Show decodes the file, and ShowOnRoot connects to the
 * display, checks that the root's pixel format matches the 32-bit bitmaps, renders a screen-sized
 * canvas with Render, uploads it in strips into a new pixmap and makes that pixmap the root
 * background. ShowOnRoot publishes the pixmap under two root properties and ends the client that
 * owned the previous pixmap when both properties named it. Each call opens and closes its own X
 * connection.
 */
#include "platform/CX11RootWallpaper.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <xcb/xcb.h>

#include "image/PLAnyBmp.h"
#include "image/PLAnyPicDecoder.h"
#include "image/PLBlit.h"
#include "image/PLFilterResizeBilinear.h"
#include "image/PLTextException.h"

namespace platform {

namespace {

constexpr const char* kPrefix = "X11 wallpaper: ";

std::string Prefix()
{
    return kPrefix;
}

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

xcb_screen_t* ScreenOf(xcb_connection_t* connection, int number)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Counts down the wanted screen number while walking the roots: screen 1 is returned on the
    // second step, and a number past the last screen gives nullptr.
    for (; it.rem > 0; --number, xcb_screen_next(&it))
        if (number == 0)
            return it.data;
    return nullptr;
}

// True when the root window's pixels are 32-bit words of 8-bit blue, green and red
// from the lowest byte up: the memory layout of our bitmaps.
bool HasOurPixelLayout(xcb_connection_t* connection, const xcb_screen_t& screen)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    bool formatFits = false;
    // The pixmap format for the root's depth must store 32 bits per pixel, since canvas rows are
    // copied to the server unchanged.
    for (xcb_format_iterator_t it = xcb_setup_pixmap_formats_iterator(setup); it.rem > 0; xcb_format_next(&it))
        if (it.data->depth == screen.root_depth)
            formatFits = it.data->bits_per_pixel == 32;
    if (!formatFits)
        return false;
    for (xcb_depth_iterator_t depth = xcb_screen_allowed_depths_iterator(&screen); depth.rem > 0;
         xcb_depth_next(&depth)) {
        for (xcb_visualtype_iterator_t visual = xcb_depth_visuals_iterator(depth.data); visual.rem > 0;
             xcb_visualtype_next(&visual)) {
            // Only the root visual's masks decide; a root visual that is not in the list gives
            // false.
            if (visual.data->visual_id == screen.root_visual)
                return visual.data->red_mask == 0xFF0000 && visual.data->green_mask == 0xFF00
                       && visual.data->blue_mask == 0xFF;
        }
    }
    return false;
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    // only_if_exists is 0, so the server creates the atom if it lacks it; a failed request yields
    // XCB_ATOM_NONE.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// The pixmap a root property names, or XCB_NONE.
xcb_pixmap_t PixmapProperty(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t property)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, property, XCB_ATOM_PIXMAP, 0, 1), nullptr);
    xcb_pixmap_t pixmap = XCB_NONE;
    // Only a reply holding exactly one 32-bit item counts; a missing property or one of another
    // type gives XCB_NONE.
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
        std::memcpy(&pixmap, xcb_get_property_value(reply), 4);
    std::free(reply);
    return pixmap;
}

// Sends the canvas to `pixmap` in strips that fit the server's request size.
void Upload(xcb_connection_t* connection, xcb_pixmap_t pixmap, uint8_t depth, const PLAnyBmp& canvas)
{
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, pixmap, 0, nullptr);
    const std::size_t rowBytes = static_cast<std::size_t>(canvas.GetWidth()) * 4;
    const std::size_t requestBytes = static_cast<std::size_t>(xcb_get_maximum_request_length(connection)) * 4;
    // Rows per request, leaving 64 bytes for the request header. With a limit of 65535 four-byte
    // units (262140 bytes) and a 1920-pixel row of 7680 bytes, a strip is (262140 - 64) / 7680 =
    // 34 rows; at least one row is always sent.
    const int32_t strip = static_cast<int32_t>(std::max<std::size_t>(1, (requestBytes - 64) / rowBytes));
    for (int32_t y = 0; y < canvas.GetHeight(); y += strip) {
        // The last strip takes what is left: 1080 rows at 34 per strip end with a strip of 1080 -
        // 31 × 34 = 26 rows.
        const int32_t rows = std::min(strip, canvas.GetHeight() - y);
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, static_cast<uint16_t>(canvas.GetWidth()),
                      static_cast<uint16_t>(rows), 0, static_cast<int16_t>(y), 0, depth,
                      static_cast<uint32_t>(rows * rowBytes), canvas.GetRows()[y]);
    }
    xcb_free_gc(connection, gc);
}

bool ShowOnRoot(const PLBmp& picture, WallpaperStyle style, std::string& error)
{
    int screenNumber = 0;
    const Connection connection(xcb_connect(nullptr, &screenNumber));
    if (xcb_connection_has_error(connection.get())) {
        const char* display = std::getenv("DISPLAY");
        error = Prefix() + "no X display to draw on (DISPLAY is \"" + (display ? display : "") + "\")";
        return false;
    }
    xcb_connection_t* c = connection.get();
    xcb_screen_t* screen = ScreenOf(c, screenNumber);
    if (!screen || !HasOurPixelLayout(c, *screen)) {
        error = Prefix() + "the root window's pixel format is not 8-bit red, green and blue in 32 bits";
        return false;
    }
    PLAnyBmp canvas;
    try {
        // The canvas always has the screen's size, and its margin colour is black.
        CX11RootWallpaper::Render(picture, style, 0, canvas, screen->width_in_pixels, screen->height_in_pixels);
    } catch (const PLTextException& failure) {
        error = Prefix() + "the screen-sized picture cannot be made: " + failure.GetText();
        return false;
    }

    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    // A checked request, so a pixmap the server cannot allocate is reported here rather than
    // failing the later drawing.
    xcb_generic_error_t* failure = xcb_request_check(
        c, xcb_create_pixmap_checked(c, screen->root_depth, pixmap, screen->root, screen->width_in_pixels,
                                     screen->height_in_pixels));
    if (failure) {
        error = Prefix() + "the X server has no room for a pixmap of the screen's size (error "
                + std::to_string(failure->error_code) + ")";
        std::free(failure);
        return false;
    }
    Upload(c, pixmap, screen->root_depth, canvas);

    // The previous setter's pixmap is freed by ending its retained client, as every
    // program that follows the convention does.
    const xcb_atom_t rootAtom = Atom(c, "_XROOTPMAP_ID");
    const xcb_atom_t setrootAtom = Atom(c, "ESETROOT_PMAP_ID");
    const xcb_pixmap_t previous = PixmapProperty(c, screen->root, setrootAtom);
    // The old pixmap's client is ended only when both properties name the same pixmap; ending it
    // frees the resources that client retained, the old pixmap among them.
    if (previous != XCB_NONE && previous == PixmapProperty(c, screen->root, rootAtom))
        xcb_kill_client(c, previous);
    for (const xcb_atom_t atom : {rootAtom, setrootAtom})
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, atom, XCB_ATOM_PIXMAP, 32, 1, &pixmap);
    // Setting the background pixmap and then clearing the whole root (zero width and height reach
    // to the edges) repaints the root at once.
    xcb_change_window_attributes(c, screen->root, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_clear_area(c, 0, screen->root, 0, 0, 0, 0);
    // Retain-permanent mode keeps the new pixmap after the connection closes on return, so the
    // next setter can free it the same way.
    xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
    // A round trip, so every request has reached the server before the check.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (xcb_connection_has_error(c)) {
        error = Prefix() + "the connection to the X server broke while drawing";
        return false;
    }
    return true;
}

}

CX11RootWallpaper::CX11RootWallpaper()
    : CRecordedWallpaperBackend("CX11RootWallpaper", kPrefix)
{
}

bool CX11RootWallpaper::ScreenSize(int& width, int& height)
{
    int screenNumber = 0;
    const Connection connection(xcb_connect(nullptr, &screenNumber));
    if (xcb_connection_has_error(connection.get()))
        return false;
    const xcb_screen_t* screen = ScreenOf(connection.get(), screenNumber);
    if (!screen)
        return false;
    width = screen->width_in_pixels;
    height = screen->height_in_pixels;
    return true;
}

void CX11RootWallpaper::Render(const PLBmp& picture, WallpaperStyle style, std::uint32_t background,
                               PLBmp& canvas, int width, int height)
{
    // The canvas gets 32 bits per pixel at the requested size before any style draws on it.
    canvas.Create(width, height, 32, false, false);
    switch (style) {
    case WallpaperStyle::Stretch: {
        PLFilterResizeBilinear(width, height).Apply(picture, canvas);
        return;
    }
    case WallpaperStyle::Tile:
        PLTile(canvas, picture);
        return;
    case WallpaperStyle::Center:
        break;
    }
    // Only Center reaches this point: the colour 0x112233 fills with the bytes 0x33, 0x22, 0x11
    // and then 0, lowest byte first.
    PLFill(canvas, PLPixel32{static_cast<uint8_t>(background), static_cast<uint8_t>(background >> 8),
                             static_cast<uint8_t>(background >> 16), 0});
    // A picture 1000 pixels wide on a 1920-pixel canvas starts at (1920 - 1000) / 2 = 460.
    PLCopy(canvas, picture, (width - picture.GetWidth()) / 2, (height - picture.GetHeight()) / 2);
}

bool CX11RootWallpaper::Show(const std::string& path, WallpaperStyle style, std::string& error)
{
    PLAnyBmp picture;
    try {
        // Decodes to 32 bits per pixel, the depth that Render and the root's layout check expect.
        PLAnyPicDecoder().DecodeFromFile(path, picture, 32);
    } catch (const PLTextException& failure) {
        error = Prefix() + path + " cannot be drawn: " + failure.GetText();
        return false;
    }
    return ShowOnRoot(picture, style, error);
}

}
