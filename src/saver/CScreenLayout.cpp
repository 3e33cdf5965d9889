/*
 * Converts the display geometry from its 1600 x 1200 design canvas to window pixels. ScaleFor
 * picks one factor for a window. ApplyScale divides every design value by that factor with
 * rounding and adds the centring offsets. Len later converts single design lengths with the stored
 * factor. ApplyScale changes the constructor's design values in place, so a second call would
 * scale values that are already scaled.
 */
#include "saver/CScreenLayout.h"

#include <algorithm>

namespace saver {

namespace {

// Rounds half up for the non-negative design values: 1145 at s = 1.25 gives 916.0 + 0.5, which
// truncates to 916.
int ScaleValue(int v, double s)
{
    return static_cast<int>(v / s + 0.5);
}

// Each edge is scaled on its own, so a scaled width comes from two rounded edges and can differ by
// one from a rounded width.
LayoutRect ScaleRect(const LayoutRect& r, double s, QPoint offset)
{
    return LayoutRect{ScaleValue(r.left, s) + offset.x(), ScaleValue(r.top, s) + offset.y(),
                      ScaleValue(r.right, s) + offset.x(), ScaleValue(r.bottom, s) + offset.y()};
}

}

CScreenLayout::CScreenLayout()
    : designSize(kDesignWidth, kDesignHeight)
    , pictureRect{50, 45, 1145, 800}
    , pictureInnerRect{57, 51, 1143, 799}
    , tickerRect{1190, 747, 1600, 848}
    , statusRect{1213, 763, 1566, 792}
    , tickerStatusRect{736, 97, 1456, 135}
    , bottomStrip{0, 943, 1600, 1200}
    , newsPanelRect{0, 943, 890, 1200}
    , weatherPanelRect{890, 943, 1600, 1200}
    , clockRect{1236, 684, 1575, 740}
    , progressAnchor(848, 170)
    , activitySteps{1250, 1278, 1306, 1335, 1364, 1395, 1431, 1476, 1533, 1600}
{
}

// Example: a 1920 x 1080 window gives max(0.833, 1.111) = 1.111. The height is the limit, and the
// canvas becomes 1440 x 1080.
double CScreenLayout::ScaleFor(QSize window)
{
    if (window.width() <= 0 || window.height() <= 0)
        return 1.0;
    return std::max(static_cast<double>(kDesignWidth) / window.width(),
                    static_cast<double>(kDesignHeight) / window.height());
}

void CScreenLayout::ApplyScale(double s, QSize window)
{
    // A zero, negative or NaN factor falls back to 1; the negated comparison is what also catches
    // NaN.
    if (!(s > 0.0))
        s = 1.0;
    m_scale = s;
    designSize = QSize(ScaleValue(kDesignWidth, s), ScaleValue(kDesignHeight, s));
    // The offsets are integer halves of the leftover space: a 1920 x 1080 window with a 1440 x
    // 1080 canvas gives dx 240 and dy 0.
    offset = QPoint((window.width() - designSize.width()) / 2,
                    (window.height() - designSize.height()) / 2);
    for (LayoutRect* r : {&pictureRect, &pictureInnerRect, &tickerRect, &statusRect,
                          &tickerStatusRect, &bottomStrip, &newsPanelRect, &weatherPanelRect, &clockRect})
        *r = ScaleRect(*r, s, offset);
    progressAnchor = QPoint(ScaleValue(progressAnchor.x(), s) + offset.x(),
                            ScaleValue(progressAnchor.y(), s) + offset.y());
    // This relies on tickerRect being scaled above. Moving this loop before that line would pin
    // the last step to an unscaled design value.
    for (std::size_t i = 0; i + 1 < activitySteps.size(); ++i)
        activitySteps[i] = ScaleValue(activitySteps[i], s) + offset.x();
    activitySteps.back() = tickerRect.right;
}

int CScreenLayout::Len(double units) const
{
    // Truncates where ApplyScale rounds: 6 units at s = 1.111 give 5.4, so 5.
    return static_cast<int>(units / m_scale);
}

}
