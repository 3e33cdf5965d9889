#pragma once

#include <string>

#include <QWidget>

#include "wallpaper/IWallpaperProgress.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace wallpaper {

// A small top-level window with a caption, a status line and a bar (0 to 100),
// shown above its owner without taking the activation, so the saver under it keeps
// its input rules. The caption reads "<title> [<percent>%]". Its top-left corner
// is kept in section "Settings", keys "X" and "Y"; a stored place off the screen
// is replaced by the owner's centre. Between steps it lets the window thread's
// timers and painting run (not user input), and long work runs on a worker thread
// meanwhile. Window thread.
class CProgressPopup final : public QWidget, public IWallpaperProgress {
    Q_OBJECT

public:
    enum class CancelButton {
        Without,
        With, // a " Cancel " button below the bar's right end
    };

    // Shows the popup at once. `owner` may be null (then it is centred on the screen).
    CProgressPopup(const std::string& title, QWidget* owner, CancelButton button = CancelButton::Without);
    // Stores the position when it differs from the stored one.
    ~CProgressPopup() override;

    void SetText(const std::string& text) override;
    // Shows the popup again if it was hidden, moves the bar and, when the percentage
    // changed, the caption.
    void SetPos(int pos) override;
    void Run(const std::function<void()>& work) override;

    int Pos() const { return m_pos; }
    QString Text() const;
    // True once the Cancel button was pressed.
    bool CancelPressed() const { return m_cancelPressed; }

private:
    void Layout(bool withButton);
    void PlaceOnScreen(QWidget* owner);
    // Lets waiting timers, queued calls and paint events run.
    void Pump();

    QString m_title;
    QLabel* m_text = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
    QPoint m_storedPlace; // the place in the settings when the popup was made
    int m_pos = 0;
    int m_shownPercent = -1;
    bool m_cancelPressed = false;
};

}
