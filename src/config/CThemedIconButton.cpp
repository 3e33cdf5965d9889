/*
 * Makes the icon button follow the application's Qt style, where any style not named windows
 * (ignoring case) counts as themed. Under a themed style, the background is the style's own
 * push-button bevel, with the widget's draw state mapped onto style flags, and the classic border
 * is drawn only when the button is not flat. Under the classic style, the base class's drawing is
 * used unchanged.
 */
#include "config/CThemedIconButton.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace config {

CThemedIconButton::CThemedIconButton(const QString& text, QWidget* parent) : CIconButton(text, parent) {}

bool CThemedIconButton::IsThemed(const QStyle* style)
{
    // Example: a style named Fusion gives true, Windows in any letter case gives false, and a null
    // style counts as classic.
    return style != nullptr && style->name().compare(QLatin1String("windows"), Qt::CaseInsensitive) != 0;
}

void CThemedIconButton::SetIcon(int id)
{
    CIconButton::SetIcon(id);
    if (IsThemed(style()))
        SetFlatFocus(true);
    else
        SetFlat(false);
}

void CThemedIconButton::DrawBackground(QPainter& painter, const DrawState& state) const
{
    if (!IsThemed(style())) {
        CIconButton::DrawBackground(painter, state);
        return;
    }
    // The parent's background shows through: the widget paints nothing else below.
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = state.rect;
    // These flags, copied from the widget by initFrom, are cleared first so that only the draw
    // state decides: at most one of disabled, pressed, hover or default is shown.
    option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On);
    if (state.disabled)
        option.state &= ~QStyle::State_Enabled;
    else if (state.pressed)
        option.state |= QStyle::State_Sunken;
    else if (state.hovering)
        option.state |= QStyle::State_MouseOver;
    else if (isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    // Every state except pressed is drawn raised.
    if (!(option.state & QStyle::State_Sunken))
        option.state |= QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
}

void CThemedIconButton::DrawBorder(QPainter& painter, const DrawState& state) const
{
    // The style's button has its own edge; only the classic mode adds ours.
    if (IsThemed(style()) && IsFlat())
        return;
    CIconButton::DrawBorder(painter, state);
}

}
