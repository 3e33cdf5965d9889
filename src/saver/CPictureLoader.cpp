#include "saver/CPictureLoader.h"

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

    const QSize box = fullScreen ? m_layout.designSize
                                 : QSize(m_layout.pictureInnerRect.width(), m_layout.pictureInnerRect.height());
    // Decoded and fitted in one pass: a large photograph never exists whole in
    // memory, and the pixels are those of a decode followed by the resize. In the
    // normal layout each band of fitted rows is composed into the background as
    // soon as it is done, on the decoder's worker thread, while later rows are
    // still being decoded.
    // Into the spare bitmaps, so the picture on screen stays when this one fails;
    // the pairs swap roles and keep their memory from one change to the next.
    if (!m_spareBitmap)
        m_spareBitmap = std::make_unique<PLAnyBmp>();
    if (!m_spareComposite)
        m_spareComposite = std::make_unique<PLAnyBmp>();
    QPoint at;
    QImage composite; // the one view of m_spareComposite while decoding
    auto chooseSize = [&](int32_t width, int32_t height) {
        const QSize fitted = FittedSize(QSize(width, height), box);
        if (!fullScreen) {
            const LayoutRect& inner = m_layout.pictureInnerRect;
            at = QPoint(inner.left + (inner.width() - fitted.width()) / 2,
                        inner.top + (inner.height() - fitted.height()) / 2);
            m_spareComposite->Create(fitted.width(), fitted.height(), 32, true, false);
            composite = ImageView(*m_spareComposite);
        }
        return PLPoint{fitted.width(), fitted.height()};
    };
    auto composeRows = [&](int32_t firstRow, int32_t count) { ComposeRows(composite, at, firstRow, count); };
    try {
        m_decoder->DecodeFromFileResized(path, *m_spareBitmap, chooseSize,
                                         fullScreen ? PLAnyPicDecoder::RowsDone() : composeRows);
    } catch (const PLTextException&) {
        // A picture that cannot be decoded is removed from the image folder; the
        // catalogue drops its entry at the next pruning.
        DeletePictureFile(path);
        return false;
    }
    std::swap(m_pictureBitmap, m_spareBitmap);
    m_picture = ImageView(*m_pictureBitmap);
    m_lastLoadSucceeded = true;
    if (fullScreen) {
        m_composite = QImage();
        return true;
    }
    std::swap(m_compositeBitmap, m_spareComposite);
    m_composite = ImageView(*m_compositeBitmap);
    return true;
}

void CPictureLoader::ComposeRows(QImage& composite, QPoint at, int32_t firstRow, int32_t count)
{
    // The background's mask (its alpha byte) frames the picture: where it is 255
    // the picture shows, where it is 0 the artwork stays. Only the background is
    // read here, which the window thread leaves alone while it waits for the
    // decoder.
    CopyRect(m_background, QRect(at.x(), at.y() + firstRow, composite.width(), count), composite,
             QPoint(0, firstRow));
    PLComposeThroughAlpha(*m_spareComposite, *m_spareBitmap, 0, 0, firstRow, count);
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
