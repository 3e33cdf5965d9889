#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

namespace saver {

// Pixel copies and blends between the display's 32-bit images (blue, green, red,
// alpha bytes in memory: QImage::Format_RGB32 or ARGB32). Both operations clip to
// both images, so no rectangle can reach outside a bitmap.

// Copies `srcRect` of `src` to `dst` with its top-left corner at `dstPos`, all
// four bytes of each pixel as they are.
void CopyRect(const QImage& src, const QRect& srcRect, QImage& dst, QPoint dstPos);

// For every pixel of `over` and each colour byte: dst = (over * alpha + dst *
// (255 - alpha)) / 256. The alpha byte of `dst` is left as it was. `over` and
// `dst` must have the same size; alpha is clamped to 0..255.
void BlendOver(const QImage& over, int alpha, QImage& dst);

}
