/*
 * Fades the selected panel in or out over the background. A precise 15 ms timer drives the frames;
 * each frame turns the elapsed time into an alpha, blends the panel over the background under it,
 * copies the result to the host's screen and reports that area. A request with nothing to fade
 * calls its callback at once. With motion reduced, only the final frame is drawn.
 */
#include "saver/CPanelFader.h"

#include <algorithm>
#include <utility>

#include "saver/BitmapOps.h"
#include "saver/CScreenLayout.h"
#include "saver/IPainterHost.h"

namespace saver {

namespace {

constexpr int kFadeFrameMs = 15;

}

CPanelFader::CPanelFader(const CScreenLayout& layout, const QImage& background, IPainterHost& host)
    : m_layout(layout)
    , m_background(background)
    , m_host(host)
{
    m_fadeTimer.setTimerType(Qt::PreciseTimer);
    m_fadeTimer.setInterval(kFadeFrameMs);
    // The clock's elapsed time is passed in, so a late tick skips ahead on the curve instead of
    // slowing the fade.
    QObject::connect(&m_fadeTimer, &QTimer::timeout, [this] { FadeFrame(m_fadeClock.elapsed()); });
}

CFadePanel& CPanelFader::ContentOf(Panel panel)
{
    const LayoutRect& rect = panel == kNewsPanel ? m_layout.newsPanelRect : m_layout.weatherPanelRect;
    auto& slot = m_panels[panel == kNewsPanel ? 0 : 1];
    // Built on first use, at least 1×1 so that an empty layout rectangle still gives a usable
    // image.
    if (!slot)
        slot = std::make_unique<CFadePanel>(QSize(rect.width(), rect.height()).expandedTo(QSize(1, 1)));
    return *slot;
}

void CPanelFader::BlendTransparent(Panel panel)
{
    ContentOf(panel).Blend(0, m_background, PanelPos(panel));
}

void CPanelFader::DrawShownPanels(QImage& screen, const QRect& box) const
{
    for (Panel panel : {kNewsPanel, kWeatherPanel}) {
        const auto& fade = m_panels[static_cast<std::size_t>(panel)];
        // Skips panels that are not built, have never been faded in, or have not been blended yet.
        if (!fade || !m_panelDrawn[static_cast<std::size_t>(panel)] || !fade->HasResult())
            continue;
        const QPoint pos = PanelPos(panel);
        // The overlap of box and panel, moved back into panel coordinates for the source of the
        // copy.
        const QRect part = box.intersected(QRect(pos, fade->size()));
        if (!part.isEmpty())
            CopyRect(fade->Result(), part.translated(-pos), screen, part.topLeft());
    }
}

const CFadePanel* CPanelFader::GetPanel(Panel panel) const
{
    if (!IsPanel(panel))
        return nullptr;
    return m_panels[static_cast<std::size_t>(panel)].get();
}

CPanelFader::PanelState CPanelFader::GetPanelState(Panel panel) const
{
    if (!IsPanel(panel))
        return PanelState::Hidden;
    return m_panelStates[static_cast<std::size_t>(panel)];
}

bool CPanelFader::PanelDrawn(Panel panel) const
{
    if (!IsPanel(panel))
        return false;
    return m_panelDrawn[static_cast<std::size_t>(panel)];
}

QPoint CPanelFader::PanelPos(Panel panel) const
{
    const LayoutRect& r = panel == kNewsPanel ? m_layout.newsPanelRect : m_layout.weatherPanelRect;
    return QPoint(r.left, r.top);
}

void CPanelFader::SelectPanel(Panel panel)
{
    if (!IsPanel(panel))
        return;
    m_currentPanel = panel;
}

int CPanelFader::FadeInAlpha(double t)
{
    const double u = 1.0 - t;
    // A cubic Bézier with control values 0, 170, 255, 255: it rises fast, then eases into full. At
    // t = 0.5 it gives 63.75 + 95.625 + 31.875 = 191.
    return static_cast<int>(510.0 * t * u * u + 765.0 * t * t * u + 255.0 * t * t * t);
}

int CPanelFader::FadeOutAlpha(double t)
{
    const double u = 1.0 - t;
    // Quadratic ease: t = 0.5 gives 63, so most of the panel is gone halfway through.
    return static_cast<int>(255.0 * u * u);
}

void CPanelFader::FadeIn(std::function<void()> done)
{
    FadeToward(FadeDirection::In, PanelState::Shown, std::move(done));
}

void CPanelFader::FadeOut(std::function<void()> done)
{
    FadeToward(FadeDirection::Out, PanelState::Hidden, std::move(done));
}

void CPanelFader::FadeToward(FadeDirection direction, PanelState finalState, std::function<void()> done)
{
    // Nothing to fade (no panel chosen or built, already there, or another fade
    // running): the follow-up runs at once.
    if (m_currentPanel == kNoPanel || !m_panels[m_currentPanel]
        || m_panelStates[m_currentPanel] == finalState || IsFading()) {
        if (done)
            done();
        return;
    }
    // With motion reduced, the end state is drawn in one step and the callback runs straight
    // after.
    if (m_motionReduced) {
        JumpToEnd(direction, std::move(done));
        return;
    }
    StartFade(direction, std::move(done));
}

void CPanelFader::JumpToEnd(FadeDirection direction, std::function<void()> done)
{
    const auto index = static_cast<std::size_t>(m_currentPanel);
    const bool in = direction == FadeDirection::In;
    // Only a fade-in marks the panel drawn, so a panel that was never shown stays out of
    // DrawShownPanels.
    if (in)
        m_panelDrawn[index] = true;
    m_panelStates[index] = in ? PanelState::Shown : PanelState::Hidden;
    m_fadeAlpha = in ? 255 : 0;
    CFadePanel& panel = *m_panels[index];
    const QPoint pos = PanelPos(m_currentPanel);
    panel.Blend(m_fadeAlpha, m_background, pos);
    const QRect area(pos, panel.size());
    panel.Draw(m_host.BeginDrawing(area), pos);
    m_host.ScreenChanged(area);
    if (done)
        done();
}

void CPanelFader::StartFade(FadeDirection direction, std::function<void()> done)
{
    m_fadeDirection = direction;
    m_fadeDone = std::move(done);
    m_fadeClock.start();
    m_fadeTimer.start();
    // Draws frame 0 at once instead of waiting 15 ms for the first tick.
    FadeFrame(0);
}

void CPanelFader::FadeFrame(qint64 elapsedMs)
{
    if (!IsFading() || m_currentPanel == kNoPanel || !m_panels[m_currentPanel])
        return;
    const auto index = static_cast<std::size_t>(m_currentPanel);
    PanelState& state = m_panelStates[index];
    // Clamped so that a late tick ends exactly at t = 1.
    const qint64 elapsed = std::clamp<qint64>(elapsedMs, 0, kFadeMs);
    const double t = static_cast<double>(elapsed) / kFadeMs;

    int alpha = 0;
    if (m_fadeDirection == FadeDirection::In) {
        alpha = FadeInAlpha(t);
        // On the first frame only the state changes; t = 0 gives alpha 0, so the panel is still
        // transparent.
        if (state == PanelState::Hidden) {
            m_panelDrawn[index] = true;
            state = PanelState::FadingIn;
        } else if (state == PanelState::FadingIn && (elapsed >= kFadeMs || alpha > 255)) {
            // At the end, alpha is pinned to 255 and the panel counts as shown.
            alpha = 255;
            state = PanelState::Shown;
        }
    } else {
        alpha = FadeOutAlpha(t);
        if (state == PanelState::Shown) {
            state = PanelState::FadingOut;
        } else if (state == PanelState::FadingOut && (elapsed >= kFadeMs || alpha <= 0)) {
            // Fading out ends at kFadeMs, where FadeOutAlpha gives 0.
            state = PanelState::Hidden;
        }
    }
    m_fadeAlpha = alpha;

    CFadePanel& panel = *m_panels[index];
    const QPoint pos = PanelPos(m_currentPanel);
    panel.Blend(alpha, m_background, pos);
    const QRect area(pos, panel.size());
    panel.Draw(m_host.BeginDrawing(area), pos);
    m_host.ScreenChanged(area);

    const PanelState goal = m_fadeDirection == FadeDirection::In ? PanelState::Shown : PanelState::Hidden;
    // The last frame is drawn before the timer stops and the callback runs.
    if (state == goal)
        FinishFade();
}

void CPanelFader::FinishFade()
{
    m_fadeTimer.stop();
    // The callback may start the next fade, so take it out first.
    auto done = std::move(m_fadeDone);
    // Cleared explicitly because a moved-from std::function is left in an unspecified state.
    m_fadeDone = nullptr;
    if (done)
        done();
}

}
