#pragma once

#include <memory>

#include <QPointer>
#include <QRect>
#include <QTimer>

class QVariantAnimation;
class QWidget;

namespace widgets {

// Shows and hides a top-level window with an animation: rolling or sliding in
// from a side or a corner, growing from the centre, blending, or fading through
// the window's opacity. A window not yet on screen first gets the size and place
// its own show would give it (a dialog: centred on its parent). Rolling and the
// centre effect reveal the window through its mask at its real size, sliding
// moves it, blending animates its opacity; each of these calls returns when its
// animation has ended (user input is held back meanwhile). The opening fade runs
// from a timer of this object and its call returns at once. An effect the user's settings or
// the system do not allow falls back to plainly showing or hiding the window and
// returns 0. Out-of-range directions and effects show an error box and return 0.
// Window thread only.
class CWndSpecialFX {
public:
    // Opening effects (OpenWindow).
    enum OpenEffect {
        OW_NONE = 0,
        OW_HORIZONTAL = 1,
        OW_VERTICAL = 2,
        OW_DIAGONAL = 3,
        OW_CENTER = 4,
        OW_BLEND = 5,
        OW_ALPHA = 6, // translucent with the second alpha
        OW_FADE = 7,  // opacity fade from the first to the second alpha
    };
    // Closing effects (CloseWindow).
    enum CloseEffect {
        CW_NONE = 0,
        CW_HORIZONTAL = 1,
        CW_VERTICAL = 2,
        CW_DIAGONAL = 3,
        CW_CENTER = 4,
        CW_BLEND = 5,
        CW_FADE = 6,
    };
    // Directions of the horizontal and vertical effects, start corners of the
    // diagonal one.
    enum Direction {
        LEFT_TO_RIGHT = 1,
        RIGHT_TO_LEFT = 2,
        TOP_TO_BOTTOM = 3,
        BOTTOM_TO_TOP = 4,
        FROM_TOP_LEFT = 5,     // moving right and down
        FROM_BOTTOM_LEFT = 6,  // right and up
        FROM_TOP_RIGHT = 7,    // left and down
        FROM_BOTTOM_RIGHT = 8, // left and up
    };

    // What the object adapts to. The default constructor reads it from the
    // system: the menu-animation and menu-fade effect settings of QApplication,
    // the version class, the display depth and whether motion is reduced. With
    // motion reduced every effect falls back to plainly showing or hiding the
    // window, forced or not.
    struct Environment {
        bool animationAllowed = true;
        bool fadeAllowed = true;
        int versionClass = 7;
        int bitsPerPixel = 32;
        bool motionReduced = false;
        // False on Wayland, where the compositor places windows and Qt sets no
        // window opacity: slides become reveals in place, and blending and fading
        // fall back to plainly showing or hiding.
        bool windowsMove = true;
        bool windowOpacity = true;
    };

    CWndSpecialFX();
    explicit CWndSpecialFX(const Environment& environment);
    virtual ~CWndSpecialFX();
    CWndSpecialFX(const CWndSpecialFX&) = delete;
    CWndSpecialFX& operator=(const CWndSpecialFX&) = delete;

    // Opens `window` with `effect`; `direction` is a Direction for the side and
    // corner effects. `force` allows animation and fading for this call even when
    // the user switched them off. `slide` moves the window in instead of rolling
    // it out. Alphas are 0..255. Nonzero on success, 0 for a null window, a
    // fallback or an argument error. The drop shadow is the compositor's business
    // here: asking for it succeeds and changes nothing.
    int OpenWindow(QWidget* window, int effect, int direction, bool dropShadow, bool force, bool slide,
                   int durationMs, int firstAlpha, int secondAlpha);
    // Closes (hides) `window` with `effect`; as OpenWindow. Any closing stops an
    // opening fade that is still running.
    int CloseWindow(QWidget* window, int effect, int direction, bool force, bool slide, int durationMs,
                    int firstAlpha, int secondAlpha);

    int LastResult() const { return m_lastResult; }
    bool ShadowAdded() const { return m_shadowAdded; }
    bool CanAnimate() const { return m_canAnimate; }
    bool CanBlend() const { return m_canBlend; }
    bool CanLayer() const { return m_canLayer; }
    bool CanShadow() const { return m_canShadow; }
    // True while an opening fade is still stepping.
    bool OpeningFadeRunning() const { return m_fadeTimer.isActive(); }

private:
    class CloseWatcher;

    bool Force(bool force);
    void Unforce();
    int Open(QWidget* window, int effect, int direction, bool slide, int durationMs, int firstAlpha, int secondAlpha);
    int Close(QWidget* window, int effect, int direction, bool slide, int durationMs, int firstAlpha, int secondAlpha);
    int AnimateReveal(QWidget* window, int effect, int direction, bool slide, bool hide, int durationMs);
    int AnimateOpacity(QWidget* window, double from, double to, bool hide, int durationMs);
    int OpeningFade(QWidget* window, int firstAlpha, int secondAlpha, int durationMs);
    void OpeningFadeStep();
    void StopOpeningFade();
    int ClosingFade(QWidget* window, int firstAlpha, int secondAlpha, int durationMs);
    bool RunToEnd(QWidget* window, QVariantAnimation& animation);
    int ShowFallback(QWidget* window);
    int HideFallback(QWidget* window);
    int Error(QWidget* window, const char* text);

    bool m_animationAllowed = false;
    bool m_fadeAllowed = false;
    bool m_motionReduced = false;
    bool m_animationForced = false;
    bool m_fadeForced = false;
    bool m_canAnimate = false;
    bool m_canBlend = false;
    bool m_canLayer = false;
    bool m_canShadow = false;
    bool m_windowsMove = true;
    bool m_shadowAdded = false;
    int m_lastResult = 0;
    QPointer<QWidget> m_window;

    // The running opening fade.
    QTimer m_fadeTimer;
    QPointer<QWidget> m_fadeWindow;
    std::unique_ptr<CloseWatcher> m_fadeCloseWatcher;
    int m_fadeAlpha = 0;
    int m_fadeLastAlpha = 0;
    int m_fadeStep = 1;
};

}
