/*
 * Builds the configuration dialog's thumbnails. LoadThumbnail first asks the shared cache for a
 * still-valid thumbnail; failing that it decodes the file reduced toward the cache's normal size,
 * views the pixels through ViewOf and scales them with NormalThumbnailOf for the cache.
 * MakeThumbnail paints whichever image results into ThumbnailBox on white and frames it with
 * DrawRaisedEdge.
 */
#include "config/ThumbnailImage.h"

#include <QColor>
#include <QPainter>

#include "image/PLAnyBmp.h"
#include "image/PLAnyPicDecoder.h"
#include "image/PLTextException.h"
#include "config/SharedThumbnail.h"
#include "util/ThumbnailCachePath.h"

namespace config {

namespace {

constexpr int kBoxShort = 70;
constexpr int kBoxMargin = 15;

// The classic raised edge: an outer and an inner line, light at the top and left,
// dark at the bottom and right.
void DrawRaisedEdge(QPainter& painter, QRect rect)
{
    struct Ring {
        QColor topLeft, bottomRight;
    };
    const Ring rings[] = {
        {QColor(227, 227, 227), QColor(105, 105, 105)}, // outer: 3D light, dark shadow
        {QColor(255, 255, 255), QColor(160, 160, 160)}, // inner: highlight, shadow
    };
    QRect r = rect;
    // Each ring is one pixel wide: after it is drawn the rectangle shrinks by one on every side,
    // so the inner ring lies just within the outer one.
    for (const Ring& ring : rings) {
        painter.setPen(ring.topLeft);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(ring.bottomRight);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
        r.adjust(1, 1, -1, -1);
    }
}

// A view over the picture's own rows, no copy; null unless it is a 32-bit picture.
QImage ViewOf(const PLAnyBmp& picture)
{
    // The view shares the picture's buffer, so it is usable only while `picture` lives unchanged;
    // any other depth, or an empty picture, gives a null image.
    if (picture.GetBitsPerPixel() != 32 || picture.GetWidth() <= 0 || picture.GetHeight() <= 0)
        return {};
    return QImage(picture.GetBits(), picture.GetWidth(), picture.GetHeight(),
                  static_cast<qsizetype>(picture.GetBytesPerLine()), QImage::Format_RGB32);
}

}

QRect ThumbnailBox(int width, int height)
{
    // A square is not wider than high, so it takes the upright box: 100 x 100 goes into 70 x 100
    // at (15, 0), while 200 x 100 goes into 100 x 70 at (0, 15).
    if (width > height)
        return QRect(0, kBoxMargin, kThumbnailSize, kBoxShort);
    return QRect(kBoxMargin, 0, kBoxShort, kThumbnailSize);
}

QImage MakeThumbnail(const QImage& picture)
{
    QImage thumbnail(kThumbnailSize, kThumbnailSize, QImage::Format_RGB32);
    thumbnail.fill(Qt::white);
    QPainter painter(&thumbnail);
    if (!picture.isNull())
        painter.drawImage(ThumbnailBox(picture.width(), picture.height()), picture);
    DrawRaisedEdge(painter, thumbnail.rect());
    return thumbnail;
}

QImage MakeThumbnail(const PLAnyBmp& picture)
{
    return MakeThumbnail(ViewOf(picture));
}

QImage LoadThumbnail(PLAnyPicDecoder& decoder, const std::string& path, MadeThumbnail* made)
{
    PictureStamp stamp;
    if (!StampOf(path, stamp))
        return {};
    const QImage cached = ReadSharedThumbnail(path, stamp);
    if (!cached.isNull())
        return MakeThumbnail(cached);
    PLAnyBmp picture;
    const int normal = util::ThumbnailPixels(util::ThumbnailSize::Normal);
    // A decode or allocation failure gives a null image, and nothing is cached for that file.
    try {
        decoder.DecodeFromFileReduced(path, picture, normal, normal);
    } catch (const PLTextException&) {
        return {};
    } catch (const std::bad_alloc&) {
        return {};
    }
    const QImage view = ViewOf(picture);
    if (view.isNull())
        return {};
    QImage shared = NormalThumbnailOf(view);
    const QImage thumbnail = MakeThumbnail(shared);
    // Without `made` the result of the write is ignored.
    if (made == nullptr)
        WriteSharedThumbnail(path, stamp, shared);
    else
        *made = MadeThumbnail{path, std::move(stamp), std::move(shared)};
    return thumbnail;
}

}
