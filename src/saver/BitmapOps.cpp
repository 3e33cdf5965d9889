#include "saver/BitmapOps.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace saver {

void CopyRect(const QImage& src, const QRect& srcRect, QImage& dst, QPoint dstPos)
{
    if (src.depth() != 32 || dst.depth() != 32)
        return;
    // Clip the source rectangle to the source, then the destination to its image,
    // moving both by the same amount.
    QRect from = srcRect.intersected(src.rect());
    QPoint to = dstPos + (from.topLeft() - srcRect.topLeft());
    QRect target = QRect(to, from.size()).intersected(dst.rect());
    if (target.isEmpty())
        return;
    from = QRect(from.topLeft() + (target.topLeft() - to), target.size());
    const auto bytes = static_cast<std::size_t>(target.width()) * 4;
    for (int row = 0; row < target.height(); ++row) {
        const uchar* s = src.constScanLine(from.top() + row) + static_cast<std::size_t>(from.left()) * 4;
        uchar* d = dst.scanLine(target.top() + row) + static_cast<std::size_t>(target.left()) * 4;
        std::memmove(d, s, bytes);
    }
}

void BlendOver(const QImage& over, int alpha, QImage& dst)
{
    if (over.size() != dst.size() || over.depth() != 32 || dst.depth() != 32)
        return;
    const unsigned a = static_cast<unsigned>(std::clamp(alpha, 0, 255));
    const unsigned b = 255 - a;
    const int width = over.width();
    for (int row = 0; row < over.height(); ++row) {
        const auto* o = reinterpret_cast<const std::uint32_t*>(over.constScanLine(row));
        auto* d = reinterpret_cast<std::uint32_t*>(dst.scanLine(row));
        for (int x = 0; x < width; ++x) {
            const std::uint32_t op = o[x];
            const std::uint32_t dp = d[x];
            // Channels 0 (blue) and 2 (red) side by side in one word, channel 1
            // (green) alone: each product stays below 2^16, so no lane spills.
            const std::uint32_t rb = (((op & 0x00FF00FFu) * a + (dp & 0x00FF00FFu) * b) >> 8) & 0x00FF00FFu;
            const std::uint32_t g = (((op & 0x0000FF00u) * a + (dp & 0x0000FF00u) * b) >> 8) & 0x0000FF00u;
            d[x] = (dp & 0xFF000000u) | rb | g;
        }
    }
}

}
