#pragma once

#include "config/CIconButton.h"

class QStyle;

namespace config {

// An icon button that follows the application's Qt style: under a themed style
// its background is the style's own push button (disabled, pressed, hot,
// default or normal, in this order) and it stays flat with a focus rectangle;
// under the classic "Windows" style it is a classic raised button. Window thread
// only.
class CThemedIconButton : public CIconButton {
    Q_OBJECT

public:
    explicit CThemedIconButton(const QString& text = {}, QWidget* parent = nullptr);

    // Loads the icon, then: themed, draw the focus rectangle in flat mode too;
    // classic, leave flat mode.
    void SetIcon(int id) override;

    // True for every style but the classic one, whose look the owner-drawn
    // classic button reproduces.
    static bool IsThemed(const QStyle* style);

protected:
    void DrawBackground(QPainter& painter, const DrawState& state) const override;
    void DrawBorder(QPainter& painter, const DrawState& state) const override;
};

}
