#pragma once

#include <array>

#include <QPoint>
#include <QRect>
#include <QSize>

namespace saver {

// A rectangle as the display geometry names it: left and top inclusive, right and
// bottom exclusive, so width = right - left.
struct LayoutRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    QRect toQRect() const { return QRect(left, top, width(), height()); }
    bool operator==(const LayoutRect&) const = default;
};

// The display geometry of one view. Every value is designed on a canvas of
// 1600 x 1200 units; ApplyScale converts the set once to window pixels, centring
// the scaled canvas in the window. Each view holds its own copy, so a preview and
// a full-screen view can live side by side in one process.
class CScreenLayout {
public:
    static constexpr int kDesignWidth = 1600;
    static constexpr int kDesignHeight = 1200;
    static constexpr int kActivityStepCount = 10;

    // The design values, unscaled.
    CScreenLayout();

    // The scale factor for a window: the larger of 1600 / width and 1200 / height,
    // so the scaled canvas fits inside the window. A window without area gets 1.
    static double ScaleFor(QSize window);

    // Converts every design value v to trunc(v / s + 0.5) and moves the rectangles
    // and the progress anchor by the centring offsets within `window`. The
    // activity steps are x positions: scaled and moved sideways like the ticker
    // box, the last one being the box's right edge, so the sweep stays inside the
    // box on screens of any shape. Call once, on design values.
    void ApplyScale(double s, QSize window);

    double scale() const { return m_scale; }
    // A design length in pixels with the fraction dropped: trunc(units / s).
    int Len(double units) const;

    QSize designSize;            // w' x h' after scaling
    QPoint offset;               // centring offsets dx, dy
    LayoutRect pictureRect;      // invalidated when the picture changes
    LayoutRect pictureInnerRect; // the picture is fitted and centred in it
    LayoutRect tickerRect;       // activity animation and status line
    LayoutRect statusRect;       // status line inside the ticker box
    LayoutRect tickerStatusRect; // repainted when the feed's status changes
    LayoutRect bottomStrip;      // size of the strip under the two panels
    LayoutRect newsPanelRect;
    LayoutRect weatherPanelRect;
    LayoutRect clockRect;        // the clock, between the menu line and the ticker box
    QPoint progressAnchor;       // top-left corner of the download progress window
    std::array<int, kActivityStepCount> activitySteps;

private:
    double m_scale = 1.0;
};

}
