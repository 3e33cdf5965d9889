#include "saver/CPictureLoader.h"

#include <cstring>
#include <utility>

#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "image/PLAnyBmp.h"
#include "image/PLAnyPicDecoder.h"
#include "image/PLCompose.h"
#include "image/PLFitSize.h"
#include "image/PLTextException.h"
#include "saver/BitmapOps.h"
#include "saver/CScreenLayout.h"
#include "saver/PictureOps.h"

namespace saver {

CPictureLoader::CPictureLoader(const CScreenLayout& layout, const QImage& background)
    : m_layout(layout)
    , m_background(background)
    , m_decoder(std::make_unique<PLAnyPicDecoder>())
{
}

CPictureLoader::~CPictureLoader() = default;

bool CPictureLoader::Load(const std::string& path, bool fullScreen)
{
    m_lastLoadSucceeded = false;
    if (path.empty() || !PictureFileExists(path))
        return false;
    if (Decode(path, fullScreen)) {
        m_shownPath = path;
        m_shownFullScreen = fullScreen;
        m_lastLoadSucceeded = true;
        return true;
    }
    // A picture that cannot be decoded is removed from the image folder; the
    // catalogue drops its entry at the next pruning.
    DeletePictureFile(path);
    // Its rows may have replaced the picture shown, which comes back the way it
    // came. This costs a decode after a failure only, where keeping a second
    // bitmap for every change would cost a picture's memory all the time.
    if (m_shownPath.empty() || !PictureFileExists(m_shownPath) || !Decode(m_shownPath, m_shownFullScreen))
        m_shownPath.clear();
    return false;
}

bool CPictureLoader::Decode(const std::string& path, bool fullScreen)
{
    // The views go first: a new size re-creates the bitmap's pixels.
    m_picture = QImage();
    m_composite = QImage();
    const QSize box = fullScreen ? m_layout.designSize
                                 : QSize(m_layout.pictureInnerRect.width(), m_layout.pictureInnerRect.height());
    // Decoded and fitted in one pass: a large photograph never exists whole in
    // memory, and the pixels are those of a decode followed by the resize. In the
    // normal layout each band of fitted rows is composed into the background as
    // soon as it is done, on the decoder's worker thread, while later rows are
    // still being decoded. The bitmap keeps its memory from one change to the next.
    if (!m_pictureBitmap)
        m_pictureBitmap = std::make_unique<PLAnyBmp>();
    if (!m_composeRow)
        m_composeRow = std::make_unique<PLAnyBmp>();
    QPoint at;
    auto chooseSize = [&](int32_t width, int32_t height) {
        const QSize fitted = FittedSize(QSize(width, height), box);
        if (!fullScreen) {
            const LayoutRect& inner = m_layout.pictureInnerRect;
            at = QPoint(inner.left + (inner.width() - fitted.width()) / 2,
                        inner.top + (inner.height() - fitted.height()) / 2);
            m_composeRow->Create(fitted.width(), 1, 32, true, false);
        }
        return PLPoint{fitted.width(), fitted.height()};
    };
    auto composeRows = [&](int32_t firstRow, int32_t count) { ComposeRows(at, firstRow, count); };
    try {
        m_decoder->DecodeFromFileResized(path, *m_pictureBitmap, chooseSize,
                                         fullScreen ? PLAnyPicDecoder::RowsDone() : composeRows);
    } catch (const PLTextException&) {
        return false;
    }
    m_picture = ImageView(*m_pictureBitmap);
    if (!fullScreen)
        m_composite = m_picture;
    return true;
}

void CPictureLoader::ComposeRows(QPoint at, int32_t firstRow, int32_t count)
{
    // The background's mask (its alpha byte) frames the picture: where it is 255
    // the picture shows, where it is 0 the artwork stays. Only the background is
    // read here, which the window thread leaves alone while it waits for the
    // decoder. The composed row, with the background's alpha, replaces the
    // picture's row: the fitted rows are finished and never read again.
    QImage row = ImageView(*m_composeRow);
    const std::size_t bytes = static_cast<std::size_t>(m_composeRow->GetWidth()) * 4;
    uint8_t* const* pictureRows = m_pictureBitmap->GetRows();
    for (int32_t r = firstRow; r < firstRow + count; ++r) {
        row.fill(0);
        CopyRect(m_background, QRect(at.x(), at.y() + r, row.width(), 1), row, QPoint(0, 0));
        PLComposeThroughAlpha(*m_composeRow, *m_pictureBitmap, 0, -r, r, 1);
        std::memcpy(pictureRows[r], m_composeRow->GetRows()[0], bytes);
    }
}

QSize CPictureLoader::FittedSize(QSize picture, QSize box)
{
    PLEnlarge enlarge = PLEnlarge::Never;
    if (app::CSettingsStore::ReadFlag(app::Settings::bCheckImagesIfNeeded)) {
        enlarge = app::CSettingsStore::ReadFlag(app::Settings::bCheckStretchImagesOnly20Percent)
                      ? PLEnlarge::UpTo20Percent
                      : PLEnlarge::ToFit;
    }
    const PLPoint fitted = PLFitSize({picture.width(), picture.height()}, {box.width(), box.height()}, enlarge);
    return QSize(fitted.x, fitted.y);
}

}
