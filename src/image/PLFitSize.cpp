#include "image/PLFitSize.h"

#include <algorithm>
#include <cstdint>

namespace {

// `side` × numerator / denominator, whole part, at least 1.
int32_t Scaled(int64_t side, int64_t numerator, int64_t denominator)
{
    return static_cast<int32_t>(std::max<int64_t>(1, side * numerator / denominator));
}

// The picture scaled by the smaller of box / picture in each direction.
PLPoint FitInto(PLPoint picture, PLPoint box)
{
    const int64_t w = picture.x;
    const int64_t h = picture.y;
    const bool widthLimits = int64_t{box.x} * h <= int64_t{box.y} * w;
    if (widthLimits)
        return {box.x, Scaled(h, box.x, w)};
    return {Scaled(w, box.y, h), box.y};
}

}

PLPoint PLFitSize(PLPoint picture, PLPoint box, PLEnlarge enlarge)
{
    if (picture.x <= 0 || picture.y <= 0 || box.x <= 0 || box.y <= 0)
        return picture;
    if (picture.x > box.x || picture.y > box.y)
        return FitInto(picture, box);
    if ((picture.x == box.x && picture.y == box.y) || enlarge == PLEnlarge::Never)
        return picture;
    // The fitting factor is 1.2 or more exactly when both box sides are at least
    // 6/5 of the picture's.
    const bool atLeast20Percent = int64_t{box.x} * 5 >= int64_t{picture.x} * 6 &&
                                  int64_t{box.y} * 5 >= int64_t{picture.y} * 6;
    if (enlarge == PLEnlarge::UpTo20Percent && atLeast20Percent)
        return {Scaled(picture.x, 6, 5), Scaled(picture.y, 6, 5)};
    return FitInto(picture, box);
}
