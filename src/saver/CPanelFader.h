#pragma once

#include <array>
#include <functional>
#include <memory>

#include <QElapsedTimer>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTimer>

#include "saver/CFadePanel.h"

namespace saver {

class CScreenLayout;
class IPainterHost;

// The news and weather panels over the bottom strip and their fades: which panel
// is shown, hidden or fading, one fade at a time, each frame blended over the
// background and drawn into the host's screen. The painter draws the panels'
// content. The layout, the background and the host must outlive the fader.
// Window thread only.
class CPanelFader {
public:
    enum Panel { kNewsPanel = 0, kWeatherPanel = 1, kNoPanel = 3 };
    enum class PanelState { Hidden = 1, Shown = 2, FadingOut = 3, FadingIn = 4 };

    // `background` is the window-sized background the panels blend over.
    CPanelFader(const CScreenLayout& layout, const QImage& background, IPainterHost& host);

    // Panel `panel` (news or weather), created on first use at the size of its
    // layout rectangle, for new content. Its blend result stays until the next Blend.
    CFadePanel& ContentOf(Panel panel);
    // Blends panel `panel`'s content over the background with alpha 0, ready to fade.
    void BlendTransparent(Panel panel);
    bool PanelsBuilt() const { return m_panels[0] && m_panels[1]; }
    // nullptr for kNoPanel or a panel not built yet.
    const CFadePanel* GetPanel(Panel panel) const;
    PanelState GetPanelState(Panel panel) const;
    // True once the panel was faded in at least once.
    bool PanelDrawn(Panel panel) const;
    Panel CurrentPanel() const { return m_currentPanel; }
    // Where panel `panel` lies in the window.
    QPoint PanelPos(Panel panel) const;

    // Copies every panel that was ever faded in, as last blended, into `box` of `screen`.
    void DrawShownPanels(QImage& screen, const QRect& box) const;

    // Makes panel `panel` the target of the next fade.
    void SelectPanel(Panel panel);
    // Fade the target panel in or out over 800 ms, one blend per frame of the
    // frame timer; `done` runs when the fade has ended, or at once when there is
    // nothing to fade. A fade runs until it ends; the view starts no second one
    // meanwhile (IsFading). With motion reduced the panel appears or disappears
    // at once (the fade's last frame only) and `done` runs before the call returns.
    void FadeIn(std::function<void()> done = {});
    void FadeOut(std::function<void()> done = {});
    bool IsFading() const { return m_fadeTimer.isActive(); }
    // Panels appear and disappear without fading from now on (or fade again).
    void SetMotionReduced(bool reduced) { m_motionReduced = reduced; }
    // Runs one frame of the running fade at `elapsedMs` since its start; used by
    // the frame timer and by tests that step through a fade.
    void FadeFrame(qint64 elapsedMs);
    int FadeAlpha() const { return m_fadeAlpha; }

    // The fade curves at t in 0..1: cubic Bezier with control values 0, 170,
    // 255, 255 in, and 255, 85, 0, 0 out (alpha with the fraction dropped).
    static int FadeInAlpha(double t);
    static int FadeOutAlpha(double t);
    static constexpr qint64 kFadeMs = 800;

private:
    enum class FadeDirection { In, Out };

    static bool IsPanel(Panel panel) { return panel == kNewsPanel || panel == kWeatherPanel; }
    void FadeToward(FadeDirection direction, PanelState finalState, std::function<void()> done);
    void StartFade(FadeDirection direction, std::function<void()> done);
    // The fade's last frame at once: the panel fully shown or gone.
    void JumpToEnd(FadeDirection direction, std::function<void()> done);
    void FinishFade();

    const CScreenLayout& m_layout;
    const QImage& m_background;
    IPainterHost& m_host;

    Panel m_currentPanel = kNoPanel;
    std::array<std::unique_ptr<CFadePanel>, 2> m_panels;
    std::array<bool, 2> m_panelDrawn{false, false};
    std::array<PanelState, 2> m_panelStates{PanelState::Hidden, PanelState::Hidden};

    QTimer m_fadeTimer;
    QElapsedTimer m_fadeClock;
    FadeDirection m_fadeDirection = FadeDirection::In;
    std::function<void()> m_fadeDone;
    int m_fadeAlpha = 0;
    bool m_motionReduced = false;
};

}
