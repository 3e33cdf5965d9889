/*
 * Turns a plain label into a clickable web link that colours itself by hover and focus and opens
 * its address on a separate thread. Attach must run after the text, picture, font, geometry and
 * alignment are set, because it fills in the address or text, applies the flags and sizes the
 * label. The mouse, focus and key handlers keep m_hover and m_focusFlag current, and each change
 * repaints through UpdateColour. SetURL resizes the label only once it is attached.
 */
#include "config/CHyperLink.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>

#include "config/CHyperLinkThread.h"

namespace config {

namespace {

// Long enough for any desktop to hand an address to its browser.
constexpr int kOpeningWaitMs = 2000;

}

CHyperLink::CHyperLink(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Moves tell the link the mouse is over it; the keyboard reaches it with Tab,
    // while a click gives it the focus only as its flags say.
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
    UpdateColour();
}

CHyperLink::~CHyperLink()
{
    CHyperLinkThread::WaitUntilIdle(kOpeningWaitMs);
}

void CHyperLink::Attach()
{
    // Whether a picture is shown is read before any text is set, because setting the text of a
    // QLabel would replace its pixmap.
    const bool picture = !pixmap().isNull();
    // The address is taken from the text first, then the text from the address; if both are empty,
    // both stay empty.
    if (m_address.isEmpty())
        m_address = text();
    if (text().isEmpty() && !picture)
        setText(m_address);

    QFont linkFont = font();
    linkFont.setUnderline((m_flags & Underline) != 0);
    setFont(linkFont);
    // A picture keeps the size it was given.
    if (picture)
        m_flags &= ~SizeToText;
    SizeToItsText();

    if (!(m_flags & NoHandCursor))
        setCursor(Qt::PointingHandCursor);
    setToolTip(m_address);
    m_attached = true;
    UpdateColour();
}

QString CHyperLink::SetURL(const QString& address)
{
    QString previous = m_address;
    m_address = address;
    if (m_attached) {
        SizeToItsText();
        setToolTip(m_address);
    }
    return previous;
}

// Hover wins over focus, and focus wins over normal. With the default flags HoverColour is off, so
// a hovered link that has the focus is teal.
QColor CHyperLink::LinkColour() const
{
    if (m_hover && (m_flags & HoverColour))
        return QColor::fromRgb(kHoverColour);
    if (m_focusFlag && !(m_flags & NoFocusColour))
        return QColor::fromRgb(kFocusColour);
    return QColor::fromRgb(kNormalColour);
}

void CHyperLink::OpenLink() const
{
    CHyperLinkThread thread;
    thread.SetAddress(m_address);
    CHyperLinkThread::Start(thread);
}

// The label takes its text's size; the edge its alignment names stays where it
// is (left, right or centre; top or vertical centre).
void CHyperLink::SizeToItsText()
{
    if (!(m_flags & SizeToText) || text().isEmpty())
        return;
    // Multi-line text is measured across all its lines. The frame term adds the margins between
    // the label's size and its contents.
    const QSize textSize = QFontMetrics(font()).size(0, text());
    const QSize frame = size() - contentsRect().size();
    const int width = textSize.width() + frame.width();
    const int height = textSize.height() + frame.height();
    const QRect old = geometry();
    const Qt::Alignment align = alignment();

    // Example: an old box at x 100 that is 80 wide, shrinking to 50, moves to x 130 when
    // right-aligned and to x 115 when centred.
    int x = old.x();
    if (align & Qt::AlignRight)
        x = old.x() + old.width() - width;
    else if (align & Qt::AlignHCenter)
        x = old.x() + (old.width() - width) / 2;
    const int y = (align & Qt::AlignVCenter) ? old.y() + (old.height() - height) / 2 : old.y();
    setGeometry(x, y, width, height);
}

void CHyperLink::UpdateColour()
{
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, LinkColour());
    setPalette(colours);
}

void CHyperLink::mouseMoveEvent(QMouseEvent* event)
{
    const bool inside = rect().contains(event->position().toPoint());
    // The colour is updated only when the pointer crosses the edge, not on every move.
    if (!m_hover && inside) {
        m_hover = true;
        UpdateColour();
    } else if (m_hover && !inside) {
        m_hover = false;
        UpdateColour();
    }
    QLabel::mouseMoveEvent(event);
}

void CHyperLink::leaveEvent(QEvent* event)
{
    if (m_hover) {
        m_hover = false;
        UpdateColour();
    }
    QLabel::leaveEvent(event);
}

void CHyperLink::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    if (m_flags & FocusOnClick)
        setFocus(Qt::MouseFocusReason);
    if (m_flags & OpenOnButtonDown)
        OpenLink();
    // The flag is set even without FocusOnClick, so the release that follows opens the link.
    m_focusFlag = true;
    UpdateColour();
    event->accept();
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    // A release opens the link only while the flag is set, whether by this press or by focus
    // gained earlier.
    if (m_focusFlag && !(m_flags & OpenOnButtonDown))
        OpenLink();
    event->accept();
}

void CHyperLink::focusInEvent(QFocusEvent* event)
{
    m_focusFlag = true;
    UpdateColour();
    QLabel::focusInEvent(event);
}

void CHyperLink::focusOutEvent(QFocusEvent* event)
{
    // Hover is cleared as well, so a link that loses the focus under the pointer goes back to its
    // normal colour.
    m_hover = false;
    m_focusFlag = false;
    UpdateColour();
    QLabel::focusOutEvent(event);
}

void CHyperLink::keyPressEvent(QKeyEvent* event)
{
    // Only an unmodified Space opens the link; every other key goes on to QLabel.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        OpenLink();
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

}
