#pragma once

#include <functional>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

class QPaintDevice;
class QWidget;

namespace saver {

// Where a slideshow view's pixels live, in device pixels. A view inside another
// window keeps an image of its own, which its paint events copy to the window. A
// top-level view draws straight into the buffer Qt keeps for its window and shows
// what changed by flushing that buffer: one window-sized image less (33 MB at
// 3840 x 2160).
//
// Qt owns that buffer: it may replace it (first show, a resize, another screen or
// scale), and then sends a paint event for the whole window, in which the view
// redraws everything from its state (PaintEventPixels). A replacement found
// between paint events is redrawn at once through the view's `redrawAll`.
// Window thread only; the widget must outlive this object.
class CViewPixels {
public:
    enum class Place {
        OwnImage,     // an image of the view's own, copied by paint events
        WindowBuffer, // Qt's buffer of the top-level window
    };
    // `redrawAll` draws everything the view shows into the image it is given, in
    // the rectangle it is given.
    CViewPixels(QWidget& window, Place place, std::function<void(QImage&, const QRect&)> redrawAll);

    // Where the pixels live; a window buffer may still give way to an own image
    // until the window is first drawn or painted.
    Place Where() const { return m_place; }
    // The size drawn, set when the view is created; the own image is made in
    // `colour`. The window buffer may be larger (a window grown later). The
    // buffer is first looked at when it is first drawn or painted (not while the
    // window is being shown): one that cannot be drawn into directly, or that
    // does not hold device pixels (Qt's offscreen platform on a scaled screen),
    // gives way to an own image then.
    void SetSize(QSize size, const QColor& colour);
    QSize Size() const { return m_size; }
    QRect Rect() const { return QRect(QPoint(0, 0), m_size); }

    // The pixels as shown: the own image, or a view of the window buffer (null
    // before the window has one). For reading; drawing goes through Begin.
    QImage& Pixels();
    // Starts drawing `area`: the image to draw into, valid until the matching
    // Finish, in which only `area` may change. Null when there is nothing to
    // draw into (no buffer before the window is first shown; a hidden window).
    QImage& Begin(const QRect& area);
    // Ends the drawing Begin started and shows `area`.
    void Finish(const QRect& area);

    // Inside the view's paint event that paints `painted`: the window buffer when
    // that is what is painted, else nullptr (the own image; a grab of the window).
    QImage* PaintEventPixels(const QPaintDevice* painted);

    // True for a 32-bit format whose pixels the display shows as opaque once
    // their alpha byte is 255: the only buffers drawn into directly.
    static bool DrawableFormat(QImage::Format format);
    // Sets the alpha byte of every pixel of `rect` to 255.
    static void MakeOpaque(QImage& image, const QRect& rect);

private:
    enum class Moment { InPaintEvent, OutsidePaintEvent };
    // The window buffer's image while it is being painted; nullptr when it is
    // not a 32-bit image to draw into.
    QImage* Buffer();
    // True when `buffer` has one pixel for each device pixel of the window.
    bool HoldsDevicePixels(const QImage* buffer) const;
    // True when the window has a buffer Buffer() accepts that holds device pixels.
    bool BufferUsable(Moment moment);
    // Decides once, at the first drawing or paint, whether the window buffer
    // is drawn into or gives way to an own image.
    void Settle(Moment moment);
    // `area` in the window's coordinates, rounded outward.
    QRect LogicalRect(const QRect& area) const;
    // Wraps `buffer`'s pixels without copying them, one pixel each.
    void ViewBuffer(QImage& buffer);

    QWidget& m_window;
    Place m_place;
    std::function<void(QImage&, const QRect&)> m_redrawAll;
    QSize m_size;
    QImage m_own;
    QImage m_view;         // m_own, or a view of the window buffer's pixels
    QSize m_drawnBuffer;   // the buffer's size when it was last drawn into
    QRect m_drawArea;      // what the open drawing may change
    bool m_drawing = false;
    bool m_settled = false;
};

}
