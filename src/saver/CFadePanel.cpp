/*
 * Rebuilds the panel's result from the background under it on every blend, so no frame keeps
 * pixels from the frame before.
 */
#include "saver/CFadePanel.h"

#include "saver/BitmapOps.h"

namespace saver {

CFadePanel::CFadePanel(QSize size)
    : m_pixels(size, QImage::Format_RGB32)
    , m_result(size, QImage::Format_RGB32)
{
    m_pixels.fill(Qt::black);
    m_result.fill(Qt::black);
}

void CFadePanel::Blend(int alpha, const QImage& background, QPoint pos)
{
    if (m_result.isNull())
        return;
    // Parts outside the background stay black, not last frame's pixels.
    m_result.fill(Qt::black);
    CopyRect(background, QRect(pos, m_result.size()), m_result, QPoint(0, 0));
    BlendOver(m_pixels, alpha, m_result);
    m_resultAlpha = alpha;
    m_hasResult = true;
}

void CFadePanel::Draw(QImage& screen, QPoint pos) const
{
    if (!m_hasResult)
        return;
    CopyRect(m_result, m_result.rect(), screen, pos);
}

}
