#pragma once

#include <cstdint>

#include <QImage>
#include <QRect>

namespace saver {

// Bits of the overlay flags the view keeps for its painter and timers.
enum OverlayFlag : std::uint32_t {
    kNewsTimerActed = 1u << 0,    // the news panel timer has acted at least once
    kWeatherTimerActed = 1u << 1, // the weather panel timer has acted at least once
    kKeyHintsDrawn = 1u << 2,     // the key hints were drawn at least once
    kAllOverlayFlags = 7u,
};

// What the painter needs of the view it draws for: the window's pixels, a way to
// show changed pixels, a repaint of an area from scratch, and the overlay flags.
class IPainterHost {
public:
    virtual ~IPainterHost() = default;
    // The window's pixels (window size, 32 bits) as they are shown.
    virtual QImage& Screen() = 0;
    // The window's pixels to draw `area` into, valid until the matching
    // ScreenChanged; only `area` may change meanwhile. A host whose pixels live in
    // its window's buffer gets that buffer ready here.
    virtual QImage& BeginDrawing(const QRect& area)
    {
        static_cast<void>(area);
        return Screen();
    }
    // Ends the drawing BeginDrawing started: pixels in `rect` changed and are to
    // be shown.
    virtual void ScreenChanged(const QRect& rect) = 0;
    // Erases and repaints `rect` of the window now (background, then picture).
    virtual void RepaintNow(const QRect& rect) = 0;
    virtual std::uint32_t& OverlayFlags() = 0;
};

}
