/*
 * Paints a progress bar whose centred text changes colour at the bar's edge. SetPos repaints at
 * once only when the bar's width in pixels changes, which it tracks in m_lastBarWidth; SetRange
 * and resizeEvent reset that width to -1 so the next SetPos always repaints. The other setters
 * only schedule a repaint through update(). Colours start from the application palette, with the
 * text colours crossed: the bar's colour over the background, and the background's colour over the
 * bar.
 */
#include "widgets/CPercentProgressCtrl.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QPainter>
#include <QPalette>

namespace widgets {

CPercentProgressCtrl::CPercentProgressCtrl(QWidget* parent) : QWidget(parent)
{
    const QPalette palette = QApplication::palette();
    m_barColour = palette.color(QPalette::Highlight);
    m_backgroundColour = palette.color(QPalette::Base);
    m_textOverBackground = palette.color(QPalette::Highlight);
    m_textOverBar = palette.color(QPalette::Base);
    m_font = QApplication::font();
    m_font.setBold(true);
    // Every pixel is painted each time: no background erase, no flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CPercentProgressCtrl::SetRange(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
    // The same position may now cover a different width, so the next SetPos must repaint.
    m_lastBarWidth = -1;
    update();
}

double CPercentProgressCtrl::Fraction() const
{
    // An empty or inverted range gives 0 instead of dividing by zero. A position outside the range
    // is clamped, so the result stays within 0 to 1. Example: range 0..200 and position 50 give
    // 0.25.
    if (m_upper <= m_lower)
        return 0.0;
    return std::clamp(static_cast<double>(m_position - m_lower) / (m_upper - m_lower), 0.0, 1.0);
}

int CPercentProgressCtrl::BarWidth() const
{
    // Truncated: 0.25 of a 103-pixel-wide control gives 25 pixels.
    return static_cast<int>(Fraction() * width());
}

int CPercentProgressCtrl::SetPos(int position)
{
    const int previous = m_position;
    m_position = position;
    const int barWidth = BarWidth();
    if (barWidth != m_lastBarWidth) {
        m_lastBarWidth = barWidth;
        // repaint() paints before returning, so each step shows even when the caller does not
        // return to the event loop between steps.
        repaint();
    }
    return previous;
}

void CPercentProgressCtrl::SetWindowText(const std::string& text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
}

QString CPercentProgressCtrl::ShownText() const
{
    if (!m_text.empty())
        return QString::fromLatin1(m_text.data(), static_cast<qsizetype>(m_text.size()));
    // Truncated, so 99.9% done shows "99%" and only the end shows "100%".
    return QString::number(static_cast<int>(Fraction() * 100)) + u'%';
}

void CPercentProgressCtrl::SetBarColour(QColor colour)
{
    m_barColour = colour;
    update();
}

void CPercentProgressCtrl::SetBackgroundColour(QColor colour)
{
    m_backgroundColour = colour;
    update();
}

void CPercentProgressCtrl::SetTextColours(QColor overBackground, QColor overBar)
{
    m_textOverBackground = overBackground;
    m_textOverBar = overBar;
    update();
}

void CPercentProgressCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect all = rect();
    // The control paints every pixel itself (no erase): without a range it shows
    // an empty background rather than what was there before.
    if (m_lower >= m_upper) {
        p.fillRect(all, m_backgroundColour);
        return;
    }
    const QRect bar(0, 0, BarWidth(), height());
    const QRect rest(bar.width(), 0, width() - bar.width(), height());
    p.fillRect(bar, m_barColour);
    p.fillRect(rest, m_backgroundColour);
    p.setFont(m_font);
    const QString text = ShownText();
    // Both passes draw the whole text centred in the control; the clip keeps each colour on its
    // own side of the bar's edge.
    p.setClipRect(bar);
    p.setPen(m_textOverBar);
    p.drawText(all, Qt::AlignCenter | Qt::TextSingleLine, text);
    p.setClipRect(rest);
    p.setPen(m_textOverBackground);
    p.drawText(all, Qt::AlignCenter | Qt::TextSingleLine, text);
}

void CPercentProgressCtrl::resizeEvent(QResizeEvent* event)
{
    // The same fraction covers a different number of pixels at the new width, so the next SetPos
    // must repaint.
    m_lastBarWidth = -1;
    QWidget::resizeEvent(event);
}

}
