#include "config/CIconButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "platform/ResourcePicture.h"

namespace config {

CIconButton::CIconButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    // Moves without a button held tell a flat button that the mouse is over it.
    setMouseTracking(true);
}

CIconButton::~CIconButton() = default;

void CIconButton::SetIcon(int id)
{
    m_icon = platform::LoadResourceIcon(id);
    update();
}

void CIconButton::SetFlatFocus(bool flatFocus)
{
    m_flatFocus = flatFocus;
    update();
}

void CIconButton::SetFlat(bool flat)
{
    m_flat = flat;
    if (!m_flat)
        m_hover = false;
    update();
}

void CIconButton::SetIconOffset(int pixels)
{
    m_iconOffset = pixels;
    update();
}

void CIconButton::SetTextOffset(int pixels)
{
    m_textOffset = pixels;
    update();
}

QRect CIconButton::IconRect(bool pressed) const
{
    if (m_icon.isNull())
        return {};
    const int shift = pressed ? kPressedShift : 0;
    const int left = kBorderMargin + m_iconOffset + shift;
    const int top = (height() - kIconSize) / 2 + shift;
    return QRect(left, top, kIconSize, kIconSize);
}

QRect CIconButton::TextRect(bool pressed) const
{
    const int shift = pressed ? kPressedShift : 0;
    const int iconWidth = m_icon.isNull() ? 0 : kIconSize;
    const int left = kBorderMargin + iconWidth - m_textOffset;
    return QRect(left + shift, shift, width() - left, height());
}

QSize CIconButton::sizeHint() const
{
    const int textWidth = fontMetrics().size(Qt::TextSingleLine | Qt::TextShowMnemonic, text()).width();
    // The text starts where FittedTextRect lets it start at the latest: behind the
    // icon and its gap. The border margin keeps it off the right edge.
    const int textLeft = m_icon.isNull() ? kBorderMargin : kBorderMargin + m_iconOffset + kIconSize + 1;
    return QSize(textLeft + textWidth + kBorderMargin, QPushButton::sizeHint().height());
}

// The text centred in its area would run under the icon when the font is wide for
// the button: then it is centred in the room right of the icon instead.
QRect CIconButton::FittedTextRect(const QString& label, bool pressed) const
{
    const QRect area = TextRect(pressed);
    const QRect icon = IconRect(pressed);
    if (icon.isNull())
        return area;
    const int textWidth = fontMetrics().size(Qt::TextSingleLine | Qt::TextShowMnemonic, label).width();
    const int centredLeft = area.left() + (area.width() - textWidth) / 2;
    const int clear = icon.right() + 2;
    if (centredLeft >= clear)
        return area;
    return QRect(clear, area.top(), area.right() - clear + 1, area.height());
}

void CIconButton::DrawBackground(QPainter& painter, const DrawState& state) const
{
    painter.fillRect(state.rect, palette().color(QPalette::Button));
}

void CIconButton::DrawBorder(QPainter& painter, const DrawState& state) const
{
    const QRect r = state.rect;
    if (r.width() < 2 || r.height() < 2)
        return;
    const QPalette& colours = palette();
    auto line = [&painter](QColor colour, int x1, int y1, int x2, int y2) {
        painter.setPen(colour);
        painter.drawLine(x1, y1, x2, y2);
    };
    // Thin 3D frame: `topLeft` along the top and left, `bottomRight` opposite.
    auto frame3d = [&](const QRect& f, QColor topLeft, QColor bottomRight) {
        line(topLeft, f.left(), f.top(), f.right(), f.top());
        line(topLeft, f.left(), f.top(), f.left(), f.bottom());
        line(bottomRight, f.right(), f.top(), f.right(), f.bottom());
        line(bottomRight, f.left(), f.bottom(), f.right(), f.bottom());
    };

    if (!m_flat) {
        if (state.pressed) {
            frame3d(r, colours.color(QPalette::Dark), colours.color(QPalette::Dark));
            return;
        }
        frame3d(r, colours.color(QPalette::Light), colours.color(QPalette::Shadow));
        frame3d(r.adjusted(1, 1, -1, -1), colours.color(QPalette::Midlight), colours.color(QPalette::Dark));
        return;
    }
    if (!state.hovering && !state.pressed)
        return;
    const QColor light = colours.color(QPalette::Light);
    const QColor dark = colours.color(QPalette::Dark);
    if (state.pressed)
        frame3d(r, dark, light);
    else
        frame3d(r, light, dark);
}

void CIconButton::paintEvent(QPaintEvent*)
{
    // Qt's backing store already double-buffers the widget: no memory bitmap here.
    QPainter painter(this);
    DrawState state;
    state.rect = rect();
    state.pressed = isDown() || (isCheckable() && isChecked());
    state.focused = hasFocus();
    state.disabled = !isEnabled();
    state.hovering = m_hover;

    if (!m_flat && (state.focused || isDefault())) {
        painter.setPen(Qt::black);
        painter.drawRect(state.rect.adjusted(0, 0, -1, -1));
        state.rect.adjust(1, 1, -1, -1);
    }
    DrawBackground(painter, state);
    DrawBorder(painter, state);

    if (!m_icon.isNull()) {
        const QIcon::Mode mode = state.disabled ? QIcon::Disabled : QIcon::Normal;
        m_icon.paint(&painter, IconRect(state.pressed), Qt::AlignCenter, mode);
    }
    DrawText(painter, state);

    if (state.focused && (!m_flat || m_flatFocus)) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(3, 3, -3, -3);
        // Some styles draw it only after keyboard navigation; this button always shows it.
        focus.state |= QStyle::State_KeyboardFocusChange;
        focus.backgroundColor = palette().color(QPalette::Button);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void CIconButton::DrawText(QPainter& painter, const DrawState& state) const
{
    const QString label = text();
    if (label.isEmpty())
        return;
    const int flags = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    const QRect area = FittedTextRect(label, state.pressed);
    painter.setFont(font());
    if (state.disabled) {
        // Embossed: the highlight one pixel down and right, the shadow on top.
        painter.setPen(palette().color(QPalette::Light));
        painter.drawText(area.translated(1, 1), flags, label);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawText(area, flags, label);
        return;
    }
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(area, flags, label);
}

void CIconButton::enterEvent(QEnterEvent* event)
{
    OnMouseMove(event->buttons());
    QPushButton::enterEvent(event);
}

void CIconButton::mouseMoveEvent(QMouseEvent* event)
{
    if (rect().contains(event->position().toPoint()))
        OnMouseMove(event->buttons());
    else if (!isDown())
        EndHover();
    QPushButton::mouseMoveEvent(event);
}

void CIconButton::OnMouseMove(Qt::MouseButtons buttons)
{
    if (!m_flat || QApplication::activeWindow() == nullptr || !isEnabled())
        return;
    // A drag that started elsewhere does not light the button up.
    if ((buttons & Qt::LeftButton) && !m_hover)
        return;
    if (m_hover)
        return;
    m_hover = true;
    update();
}

void CIconButton::EndHover()
{
    if (!m_hover)
        return;
    m_hover = false;
    update();
}

void CIconButton::leaveEvent(QEvent* event)
{
    EndHover();
    QPushButton::leaveEvent(event);
}

void CIconButton::focusOutEvent(QFocusEvent* event)
{
    EndHover();
    QPushButton::focusOutEvent(event);
}

void CIconButton::changeEvent(QEvent* event)
{
    // Deactivation and disabling end the hover; Qt itself passes the focus of a
    // disabled button on to the next tab stop.
    if ((event->type() == QEvent::ActivationChange && !isActiveWindow())
        || (event->type() == QEvent::EnabledChange && !isEnabled()))
        EndHover();
    QPushButton::changeEvent(event);
}

}
