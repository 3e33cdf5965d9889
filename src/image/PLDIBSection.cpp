/*
 * Gives a PLWinBmp pixel memory of its own, with a QImage view laid over it, so the bitmap can be
 * painted with QPainter. AllocMemory builds the view and FreeMemory drops it. GetHandle refreshes
 * the colour table from the palette before the view is used. Draw and DrawPart both go through
 * GetHandle.
 */
#include "image/PLDIBSection.h"

#include <QList>


PLDIBSection::PLDIBSection() : PLWinBmp(Empty::Tag)
{
    Create(16, 16, 8, false, false);
}

PLDIBSection::~PLDIBSection() = default;

void PLDIBSection::AllocMemory()
{
    AllocHeaderBlock(false, true);
    // The pixel block is exactly bytes-per-line × height, the same stride handed to the row table
    // and to QImage.
    const std::size_t stride = m_bytesPerLine;
    m_section.Allocate(stride * static_cast<std::size_t>(m_height));
    m_bits = m_section.Data();
    SetRowsFromBlock(m_bits, stride, false);

    // Indexed8 is the fallback for 8 bits and for any depth not listed below.
    QImage::Format format = QImage::Format_Indexed8;
    if (m_bpp == 32)
        format = QImage::Format_RGB32;
    else if (m_bpp == 24)
        format = QImage::Format_BGR888;
    else if (m_bpp == 1)
        format = QImage::Format_Mono;
    else if (m_bpp == 4)
        format = QImage::Format_Invalid; // Qt has no 4-bit format; such bitmaps are not drawn
    // A QImage made over an existing buffer uses that buffer without copying, so the view stays
    // valid only while m_section holds the pixels.
    m_view = format == QImage::Format_Invalid
        ? QImage()
        : QImage(m_bits, m_width, m_height, static_cast<qsizetype>(stride), format);
}

void PLDIBSection::FreeMemory()
{
    // The view is dropped before the base class frees memory, so it never refers to released
    // pixels.
    m_view = QImage();
    PLWinBmp::FreeMemory();
}

QImage& PLDIBSection::GetHandle()
{
    // The colour table is rebuilt on every call, so palette changes made since the last draw are
    // picked up.
    if (m_palette != nullptr && !m_view.isNull()) {
        QList<QRgb> table(GetNumColors());
        for (int i = 0; i < GetNumColors(); ++i)
            table[i] = qRgb(m_palette[i].r, m_palette[i].g, m_palette[i].b);
        m_view.setColorTable(table);
    }
    return m_view;
}

void PLDIBSection::Draw(QPainter& painter, int x, int y, QPainter::CompositionMode mode)
{
    const QImage& image = GetHandle();
    // A null view, as for 4-bit bitmaps, draws nothing.
    if (image.isNull())
        return;
    // The painter's previous composition mode is restored afterwards, so the caller's painter
    // state is unchanged.
    const QPainter::CompositionMode previous = painter.compositionMode();
    painter.setCompositionMode(mode);
    painter.drawImage(x, y, image);
    painter.setCompositionMode(previous);
}

void PLDIBSection::DrawPart(QPainter& painter, int x, int y, const QRect& source)
{
    const QImage& image = GetHandle();
    if (image.isNull())
        return;
    const QPainter::CompositionMode previous = painter.compositionMode();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(x, y), image, source);
    painter.setCompositionMode(previous);
}
