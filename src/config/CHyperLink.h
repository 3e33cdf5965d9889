#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

namespace config {

// A label that behaves like a web link: blue, underlined, a hand cursor and the
// address as its tooltip; a click (or Space while it has the focus) opens the
// address on a short-lived thread (CHyperLinkThread). It turns teal once clicked
// or focused, until the focus leaves. A label showing a picture can be a link too.
// Window thread only.
class CHyperLink : public QLabel {
    Q_OBJECT

public:
    enum Flag : unsigned {
        Underline = 1,
        HoverColour = 2,      // red while the mouse is over the link
        SizeToText = 4,       // the label takes its text's size
        OpenOnButtonDown = 8, // instead of on button-up
        FocusOnClick = 16,
        NoHandCursor = 32,
        NoFocusColour = 64,
    };
    // Underlined, sized to its text, taking the focus on a click, opening on
    // button-up, with the hand cursor.
    static constexpr unsigned kDefaultFlags = Underline | SizeToText | FocusOnClick;

    static constexpr QRgb kNormalColour = 0xFF0000FF;  // 0, 0, 255
    static constexpr QRgb kFocusColour = 0xFF008080;   // 0, 128, 128
    static constexpr QRgb kHoverColour = 0xFFFF0000;   // 255, 0, 0

    explicit CHyperLink(const QString& text = {}, QWidget* parent = nullptr);
    // Waits, briefly, for openings still running (CHyperLinkThread::WaitUntilIdle).
    ~CHyperLink() override;

    // Makes the label a link, once its text (or picture), font, geometry and
    // alignment are set: an empty address becomes the text, an empty text the
    // address (a picture keeps its picture and its size); the font is underlined
    // per the flags and the label sized to its text; the cursor and the tooltip
    // are set. Alignment as a static control has it: Qt::AlignRight and
    // Qt::AlignHCenter keep the right edge or the centre when sizing, and
    // Qt::AlignVCenter keeps the vertical centre.
    void Attach();

    // Sets the address and returns the previous one; an attached link resizes to
    // its text and shows the new address as its tooltip.
    QString SetURL(const QString& address);
    QString GetURL() const { return m_address; }

    // Before Attach.
    void SetFlags(unsigned flags) { m_flags = flags; }
    unsigned GetFlags() const { return m_flags; }

    bool IsHovering() const { return m_hover; }
    bool HasFocusFlag() const { return m_focusFlag; }
    // The colour the text is drawn in now.
    QColor LinkColour() const;

    // Opens the address on its own thread; returns at once.
    void OpenLink() const;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SizeToItsText();
    void UpdateColour();

    QString m_address;
    unsigned m_flags = kDefaultFlags;
    bool m_attached = false;
    bool m_hover = false;
    bool m_focusFlag = false;
};

}
