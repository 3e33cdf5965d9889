#pragma once

#include <QIcon>
#include <QPushButton>
#include <QRect>

class QPainter;

namespace config {

// A push button that draws itself: a 16 x 16 icon from the program's resources
// at its left, the text centred in the room beside it. Flat by default (a border
// only while the mouse is over it or it is pressed); classic (raised border, black
// frame when focused or default) when SetFlat(false). Icon and text move by one
// pixel down and right while pressed; a disabled button greys its icon and draws
// its text embossed. A checkable button toggles and looks pressed while checked.
// Window thread only.
class CIconButton : public QPushButton {
    Q_OBJECT

public:
    static constexpr int kIconSize = 16;
    static constexpr int kBorderMargin = 3;
    static constexpr int kPressedShift = 1;

    explicit CIconButton(const QString& text = {}, QWidget* parent = nullptr);
    ~CIconButton() override;

    // Loads the icon of resource `id` (see resources/resources.txt) and redraws.
    // An id without a picture leaves the button without icon.
    virtual void SetIcon(int id);
    bool HasIcon() const { return !m_icon.isNull(); }

    // Draw the focus rectangle in flat mode too.
    void SetFlatFocus(bool flatFocus);
    bool IsFlatFocus() const { return m_flatFocus; }
    void SetFlat(bool flat);
    bool IsFlat() const { return m_flat; }
    // Pixels added to the icon's distance from the left edge.
    void SetIconOffset(int pixels);
    // Pixels taken off the text area's distance from the left edge.
    void SetTextOffset(int pixels);
    // True while the mouse is over a flat button.
    bool IsHovering() const { return m_hover; }

    // Where the icon and the text go for the current size and state; both move by
    // the pressed shift while pressed.
    QRect IconRect(bool pressed) const;
    QRect TextRect(bool pressed) const;
    // Wide enough for the whole text beside the icon: layouts that were made for
    // another font or language measure their buttons with it.
    QSize sizeHint() const override;

protected:
    // What one repaint draws.
    struct DrawState {
        QRect rect; // the button, less the classic focus frame
        bool pressed = false;
        bool focused = false;
        bool disabled = false;
        bool hovering = false;
    };

    // The background of the state; the themed variant asks the style.
    virtual void DrawBackground(QPainter& painter, const DrawState& state) const;
    // The classic raised or pressed border, or the flat button's thin one.
    virtual void DrawBorder(QPainter& painter, const DrawState& state) const;

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void OnMouseMove(Qt::MouseButtons buttons);
    void EndHover();
    void DrawText(QPainter& painter, const DrawState& state) const;
    QRect FittedTextRect(const QString& label, bool pressed) const;

    QIcon m_icon;
    bool m_flat = true;
    bool m_flatFocus = false;
    bool m_hover = false;
    int m_iconOffset = 0;
    int m_textOffset = 0;
};

}
