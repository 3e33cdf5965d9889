#include "saver/CViewPixels.h"

#include <cstdint>
#include <cstdlib>
#include <utility>

#include <QBackingStore>
#include <QRegion>
#include <QSizeF>
#include <QWidget>
#include <QWindow>

namespace saver {

CViewPixels::CViewPixels(QWidget& window, Place place, std::function<void(QImage&, const QRect&)> redrawAll)
    : m_window(window)
    , m_place(place)
    , m_redrawAll(std::move(redrawAll))
{
}

void CViewPixels::SetSize(QSize size, const QColor& colour)
{
    m_size = size;
    if (m_place == Place::WindowBuffer)
        return;
    m_own = QImage(size, QImage::Format_RGB32);
    m_own.fill(colour);
}

void CViewPixels::Settle(Moment moment)
{
    if (m_place == Place::OwnImage || m_settled || m_size.isEmpty())
        return;
    m_settled = true;
    if (BufferUsable(moment))
        return;
    // A window whose buffer is no 32-bit image of its device pixels keeps an
    // image of its own, drawn whole now.
    m_place = Place::OwnImage;
    m_own = QImage(m_size, QImage::Format_RGB32);
    m_redrawAll(m_own, m_own.rect());
    m_window.update();
}

bool CViewPixels::DrawableFormat(QImage::Format format)
{
    // Both hold blue, green, red and alpha bytes in memory, as every bitmap of
    // the display does; with the alpha byte at 255 a premultiplied pixel is the
    // same colour as the plain one.
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

void CViewPixels::MakeOpaque(QImage& image, const QRect& rect)
{
    const QRect box = rect.intersected(image.rect());
    if (box.isEmpty() || image.depth() != 32)
        return;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = box.left(); x <= box.right(); ++x)
            row[x] |= 0xFF000000u;
    }
}

QRect CViewPixels::LogicalRect(const QRect& area) const
{
    const qreal ratio = m_window.devicePixelRatioF();
    return QRectF(area.x() / ratio, area.y() / ratio, area.width() / ratio, area.height() / ratio).toAlignedRect();
}

void CViewPixels::ViewBuffer(QImage& buffer)
{
    // bits() of the buffer itself: it is Qt's only reference to those pixels, so
    // nothing is copied, and the view draws where the window's pixels are.
    m_view = QImage(buffer.bits(), buffer.width(), buffer.height(), buffer.bytesPerLine(), buffer.format());
}

QImage* CViewPixels::Buffer()
{
    QBackingStore* store = m_window.backingStore();
    if (!store)
        return nullptr;
    QPaintDevice* device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    return DrawableFormat(image->format()) && !image->isNull() ? image : nullptr;
}

bool CViewPixels::HoldsDevicePixels(const QImage* buffer) const
{
    if (!buffer)
        return false;
    // Rounded either way by a fractional scale.
    const QSize device = (QSizeF(m_window.size()) * m_window.devicePixelRatioF()).toSize();
    return std::abs(buffer->width() - device.width()) <= 1 && std::abs(buffer->height() - device.height()) <= 1;
}

bool CViewPixels::BufferUsable(Moment moment)
{
    if (moment == Moment::InPaintEvent)
        return HoldsDevicePixels(Buffer());
    QBackingStore* store = m_window.backingStore();
    if (!store || m_window.size().isEmpty())
        return false;
    if (store->size() != m_window.size())
        store->resize(m_window.size());
    store->beginPaint(QRegion());
    const bool usable = HoldsDevicePixels(Buffer());
    store->endPaint();
    return usable;
}

QImage& CViewPixels::Pixels()
{
    Settle(Moment::OutsidePaintEvent);
    if (m_place == Place::OwnImage)
        return m_own;
    m_view = QImage();
    QBackingStore* store = m_window.backingStore();
    if (!store || store->size() != m_window.size())
        return m_view;
    // The buffer is only to be touched between a begin and an end of painting.
    store->beginPaint(QRegion());
    if (QImage* buffer = Buffer())
        ViewBuffer(*buffer);
    store->endPaint();
    return m_view;
}

QImage& CViewPixels::Begin(const QRect& area)
{
    if (m_place == Place::WindowBuffer && !m_window.isVisible()) {
        // A hidden window's buffer is left alone (the display may hold on to
        // it); showing the window again paints it whole.
        m_view = QImage();
        return m_view;
    }
    Settle(Moment::OutsidePaintEvent);
    if (m_place == Place::OwnImage)
        return m_own;
    if (m_drawing)
        Finish(QRect());
    m_view = QImage();
    QBackingStore* store = m_window.backingStore();
    if (!store || m_window.size().isEmpty())
        return m_view;
    // Qt sizes the buffer when it next paints; a drawing before that sizes it
    // now.
    if (store->size() != m_window.size())
        store->resize(m_window.size());
    m_drawArea = area;
    store->beginPaint(QRegion(LogicalRect(area)));
    QImage* buffer = Buffer();
    if (!buffer) {
        store->endPaint();
        return m_view;
    }
    if (buffer->size() != m_drawnBuffer) {
        // A new buffer holds nothing of the view yet: everything is drawn, and
        // the caller's drawing goes over it.
        m_drawArea = buffer->rect().united(area);
        store->endPaint();
        store->beginPaint(QRegion(LogicalRect(m_drawArea)));
        buffer = Buffer();
        if (!buffer) {
            store->endPaint();
            return m_view;
        }
        ViewBuffer(*buffer);
        m_drawnBuffer = buffer->size();
        m_redrawAll(m_view, m_view.rect());
    }
    ViewBuffer(*buffer);
    m_drawing = true;
    return m_view;
}

void CViewPixels::Finish(const QRect& area)
{
    if (m_place == Place::OwnImage) {
        if (!area.isEmpty())
            m_window.update(LogicalRect(area));
        return;
    }
    if (!m_drawing)
        return;
    m_drawing = false;
    const QRect shown = m_drawArea.united(area);
    if (m_view.hasAlphaChannel())
        MakeOpaque(m_view, shown);
    m_view = QImage();
    QBackingStore* store = m_window.backingStore();
    store->endPaint();
    QWindow* window = m_window.windowHandle();
    // A window not on screen yet gets the whole buffer shown when it appears.
    if (window && window->isExposed())
        store->flush(QRegion(LogicalRect(shown)), window);
}

QImage* CViewPixels::PaintEventPixels(const QPaintDevice* painted)
{
    Settle(Moment::InPaintEvent);
    if (m_place == Place::OwnImage)
        return nullptr;
    QImage* buffer = Buffer();
    if (!buffer || buffer != painted)
        return nullptr;
    ViewBuffer(*buffer);
    m_drawnBuffer = buffer->size();
    return &m_view;
}

}
