/*
 * Builds the two auto-repeating arrow buttons of an up-down control, fits them into a strip cut
 * from the right edge of a line edit, and turns each click into a one-step change of the edit's
 * number, clamped to the range and followed by the stepped signal.
 */
#include "config/CUpDownCtrl.h"

#include <algorithm>

#include <QLineEdit>
#include <QToolButton>

namespace config {

namespace {

// NoFocus keeps keyboard focus in the buddy field while an arrow is clicked or held.
QToolButton* ArrowButton(QWidget* parent, Qt::ArrowType arrow)
{
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}

CUpDownCtrl::CUpDownCtrl(QWidget* parent)
    : QWidget(parent), m_up(ArrowButton(this, Qt::UpArrow)), m_down(ArrowButton(this, Qt::DownArrow))
{
    connect(m_up, &QToolButton::clicked, this, [this] { Step(+1); });
    connect(m_down, &QToolButton::clicked, this, [this] { Step(-1); });
}

void CUpDownCtrl::SetBuddy(QLineEdit* buddy)
{
    m_buddy = buddy;
    const QRect field = buddy->geometry();
    // Three quarters of the field's height but at least 12 pixels: a 20-pixel field gives a
    // 15-pixel strip.
    const int width = std::max(12, field.height() * 3 / 4);
    buddy->setGeometry(field.adjusted(0, 0, -width, 0));
    // field.right() is left + width - 1, so the + 1 starts the strip right where the shrunk buddy
    // now ends.
    setGeometry(field.right() - width + 1, field.top(), width, field.height());
    const int half = field.height() / 2;
    m_up->setGeometry(0, 0, width, half);
    // The lower arrow takes the remainder, so an odd height such as 21 splits into 10 and 11 with
    // no gap.
    m_down->setGeometry(0, half, width, field.height() - half);
    setEnabled(buddy->isEnabled());
}

void CUpDownCtrl::SetRange(int lower, int upper)
{
    // Swapped bounds are accepted: SetRange(10, 2) gives the range 2 to 10.
    m_lower = std::min(lower, upper);
    m_upper = std::max(lower, upper);
}

void CUpDownCtrl::Step(int direction)
{
    if (!m_buddy)
        return;
    bool number = false;
    const long long value = m_buddy->text().trimmed().toLongLong(&number);
    // Empty or non-numeric text restarts at the lower limit whichever arrow was used; with range 0
    // to 100, text "100" and +1 gives 101, clamped back to 100.
    const long long next = number ? value + direction : m_lower;
    m_buddy->setText(QString::number(std::clamp<long long>(next, m_lower, m_upper)));
    // Emitted after every step, even when clamping left the text unchanged.
    emit stepped();
}

}
