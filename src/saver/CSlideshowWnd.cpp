/*
 * Shows the slideshow in a widget: it scales the 1600 x 1200 layout to the window at device
 * pixels, owns the slideshow state (which owns the painter) and drives picture changes, panel
 * fades, the activity animation and the clock from one set of timers. All drawing goes through
 * DrawEverything: background, then the state's painting, then the lights and status line. A paint
 * event either copies from the view's own image or redraws straight into the window's buffer. The
 * state is made on the first show and released by OnDestroy after every timer is stopped. The
 * layout is full-screen exactly when the picture rect's width differs from the saved normal one.
 */
#include "saver/CSlideshowWnd.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPaintEvent>
#include <QTime>

#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "online/CTicker.h"
#include "platform/ReducedMotion.h"
#include "platform/ResourceSound.h"
#include "saver/CClockFace.h"
#include "saver/CSlideshowPainter.h"
#include "saver/CZandoroPV.h"
#include "util/Random.h"

namespace saver {

namespace {

constexpr int kStartupMs = 250;
constexpr int kWaitForPicturesMs = 500;
constexpr int kActivityMs = 200;
constexpr int kStopActivityMs = 30000;
// How soon a panel step looks again while the other panel still fades.
constexpr int kFadeRetryMs = 50;
// In seconds; used when the setting lies outside 10..300.
constexpr int kDefaultDisplayPeriod = 15;

int ReadDisplayPeriod()
{
    const int period = app::CSettingsStore::ReadInt(app::Settings::iDisplayPeriod);
    // A stored 5 or 301 gives 15; 10 and 300 are kept as they are.
    return period < 10 || period > 300 ? kDefaultDisplayPeriod : period;
}

bool FullScreenSetting()
{
    return app::CSettingsStore::ReadFlag(app::Settings::bCheckImagesFullscreen);
}

}

// The view constructed last; cleared only by that view's destructor.
CSlideshowWnd* CSlideshowWnd::s_currentView = nullptr;

CSlideshowWnd::CSlideshowWnd(bool saverFlag, QWidget* parent, CViewPixels::Place pixels)
    : QWidget(parent)
    , m_saverFlag(saverFlag)
    , m_pixels(*this, pixels, [this](QImage& image, const QRect& box) { DrawEverything(image, box); })
    , m_timers([this](int id) { OnTimer(id); })
{
    s_currentView = this;
    // Each paint event covers every pixel it is given, so Qt need not clear the area first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(saverFlag ? Qt::BlankCursor : Qt::ArrowCursor);
}

CSlideshowWnd::~CSlideshowWnd()
{
    // Qualified call so this class's OnDestroy runs from the destructor; its m_destroyed guard
    // makes a second call do nothing.
    CSlideshowWnd::OnDestroy();
    if (s_currentView == this)
        s_currentView = nullptr;
}

CSlideshowWnd* CSlideshowWnd::GetCurrentView()
{
    return s_currentView;
}

CSlideshowPainter* CSlideshowWnd::Painter()
{
    return m_state ? &m_state->Painter() : nullptr;
}

void CSlideshowWnd::Create()
{
    // A destroyed view is never created again, even if it is shown once more.
    if (!IsCreated() && !m_destroyed)
        OnCreate();
}

void CSlideshowWnd::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Created on the first show, when rect() has the window's real size.
    Create();
}

void CSlideshowWnd::OnCreate()
{
    m_displayPeriod = ReadDisplayPeriod();
    // Laid out and drawn at device pixels: on a scaled screen the slideshow keeps
    // the screen's full sharpness.
    const QSize window = DevicePixels(rect()).size().expandedTo(QSize(1, 1));
    // Reset before scaling, so each creation scales from the design layout.
    m_layout = CScreenLayout();
    m_layout.ApplyScale(CScreenLayout::ScaleFor(window), window);
    // The normal layout, which SwitchLayout restores and compares against.
    m_savedPictureRect = m_layout.pictureRect;
    m_savedTickerRect = m_layout.tickerRect;
    m_pixels.SetSize(window, m_backgroundColour);

    m_motionReduced = platform::MotionReduced();
    // Made after the layout and the pixels are sized, because the state builds the painter from
    // them.
    m_state = std::make_unique<CZandoroPV>(*this);
    m_state->Painter().Panels().SetMotionReduced(m_motionReduced);
    // The picture the state loaded last may have asked for the full-screen layout.
    SwitchLayout(m_state->LastLoadFullScreen());
    // A window buffer is drawn whole by the first paint event or the first
    // drawing, whichever comes first; the window is not even on screen yet.
    if (m_pixels.Where() == CViewPixels::Place::OwnImage)
        RepaintNow(m_pixels.Rect());
    m_timers.Start(kTimerStartup, kStartupMs);
    if (m_state->Painter().ShowsClock())
        m_timers.Start(kTimerClock, CClockFace::MsToNextMinute(QTime::currentTime()));
}

void CSlideshowWnd::OnDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    m_timers.Stop(kTimerActivity);
    m_timers.StopAll();
    // The slideshow state stores the picture index as it goes.
    m_state.reset();
}

// --- painting ---

void CSlideshowWnd::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    if (m_pixels.Where() == CViewPixels::Place::WindowBuffer) {
        PaintFromState(p, event->region());
        return;
    }
    const QImage& screen = m_pixels.Pixels();
    // Nothing to show before OnCreate sized the pixels.
    if (screen.isNull()) {
        p.fillRect(event->rect(), m_backgroundColour);
        return;
    }
    // The layout is scaled once; a window grown later shows its background
    // colour beyond the slideshow's pixels. The screen image holds device
    // pixels, so each of them lands on one pixel of the window.
    const qreal ratio = devicePixelRatioF();
    const QRect logicalScreen = LogicalRect(screen.rect());
    // With ratio 1.5, the logical rect (10,10,20,20) takes the image's (15,15,30,30).
    for (const QRect& r : event->region()) {
        const QRect shown = r.intersected(logicalScreen);
        if (!shown.isEmpty())
            p.drawImage(QRectF(shown), screen,
                        QRectF(shown.x() * ratio, shown.y() * ratio, shown.width() * ratio, shown.height() * ratio));
        for (const QRect& beyond : QRegion(r).subtracted(logicalScreen))
            p.fillRect(beyond, m_backgroundColour);
    }
}

void CSlideshowWnd::PaintFromState(QPainter& p, const QRegion& region)
{
    // Non-null only when painting into the window's own buffer; the painter is ended before that
    // buffer is written directly.
    if (QImage* buffer = m_pixels.PaintEventPixels(p.paintEngine()->paintDevice())) {
        p.end();
        // The window's buffer holds what was drawn since it was made, but Qt
        // paints where it has nothing yet (a new buffer) or cleared it: what the
        // event covers is drawn again from the slideshow's state.
        for (const QRect& r : region) {
            const QRect box = DevicePixels(r);
            DrawEverything(*buffer, box);
            // Pixels written with alpha are set opaque, so the window shows no transparency.
            if (buffer->hasAlphaChannel())
                CViewPixels::MakeOpaque(*buffer, box);
        }
        return;
    }
    // Painted elsewhere (a grab of the window): drawn into a picture of the
    // window, which exists only meanwhile.
    QImage picture(DevicePixels(rect()).size(), QImage::Format_RGB32);
    const qreal ratio = devicePixelRatioF();
    for (const QRect& r : region) {
        const QRect box = DevicePixels(r);
        DrawEverything(picture, box);
        p.drawImage(QRectF(r), picture, QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio));
    }
}

void CSlideshowWnd::DrawEverything(QImage& pixels, const QRect& box)
{
    // `drawn` also stays inside the slideshow's pixels and is empty while there is no state.
    const QRect target = box.intersected(pixels.rect());
    const QRect drawn = m_state ? target.intersected(m_pixels.Rect()) : QRect();
    // Whatever of the box lies outside the slideshow, such as a window grown after the layout,
    // gets the background colour.
    if (!target.isEmpty() && drawn != target) {
        QPainter p(&pixels);
        for (const QRect& beyond : QRegion(target).subtracted(drawn))
            p.fillRect(beyond, m_backgroundColour);
    }
    if (drawn.isEmpty())
        return;
    CSlideshowPainter& painter = m_state->Painter();
    // The order matters: the lights and status line are drawn last, on top of the picture and
    // panels.
    painter.EraseBackground(pixels, drawn);
    m_state->Paint(pixels, drawn);
    painter.DrawLightsAndStatus(pixels, drawn);
}

QRect CSlideshowWnd::DevicePixels(const QRect& logical) const
{
    const qreal ratio = devicePixelRatioF();
    // toAlignedRect rounds outward: ratio 1.5 turns (1,1,1,1) into (1.5,1.5,1.5,1.5) and so
    // (1,1,2,2).
    return QRectF(logical.x() * ratio, logical.y() * ratio, logical.width() * ratio, logical.height() * ratio)
        .toAlignedRect();
}

QRect CSlideshowWnd::LogicalRect(const QRect& devicePixels) const
{
    const qreal ratio = devicePixelRatioF();
    return QRectF(devicePixels.x() / ratio, devicePixels.y() / ratio, devicePixels.width() / ratio,
                  devicePixels.height() / ratio)
        .toAlignedRect();
}

void CSlideshowWnd::ScreenChanged(const QRect& rect)
{
    m_pixels.Finish(rect);
}

void CSlideshowWnd::RepaintNow(const QRect& rect)
{
    if (!m_state)
        return;
    const QRect box = rect.intersected(m_pixels.Rect());
    if (box.isEmpty())
        return;
    // The image may be null; then only the bookkeeping below is done.
    QImage& pixels = m_pixels.Begin(box);
    CSlideshowPainter& painter = m_state->Painter();
    if (!pixels.isNull()) {
        painter.EraseBackground(pixels, box);
        m_state->Paint(pixels, box);
    }
    // Unlike DrawEverything, this never redraws the lights or status line: repainting an area puts
    // them out there.
    painter.AreaRepainted(box);
    m_pixels.Finish(box);
}

// --- operations for the feed, the update and the configuration dialog ---

void CSlideshowWnd::ShowPicture(const std::string& path)
{
    if (!m_state)
        return;
    // The answer is ignored: it is false in the normal layout even on success.
    m_state->Painter().LoadPicture(path, std::string());
    const bool loaded = m_state->Painter().Pictures().Loaded();
    // A full repaint only when the layout changed; otherwise just the picture's rect.
    if (loaded && SwitchLayout(FullScreenSetting()))
        RepaintNow(m_pixels.Rect());
    else
        RepaintNow(m_layout.pictureRect.toQRect());
}

void CSlideshowWnd::SetBackgroundColour(const QColor& colour)
{
    m_backgroundColour = colour;
    // No pixels yet, so Qt is asked to paint, which fills with the colour.
    if (m_pixels.Size().isEmpty())
        update();
    else
        RepaintNow(m_pixels.Rect());
}

void CSlideshowWnd::ShowStatusText(const std::string& text, bool stopLater)
{
    m_statusText = text;
    if (m_state)
        m_state->Painter().DrawStatusText(text);
    if (stopLater)
        m_timers.Start(kTimerStopActivity, kStopActivityMs);
}

void CSlideshowWnd::StartActivity()
{
    // No activity animation when pictures fill the screen.
    if (FullScreenSetting())
        return;
    if (m_motionReduced) {
        // The lit box says that something is going on; its lights stay still.
        if (m_state)
            m_state->Painter().ActivityStep(true);
        return;
    }
    ActivityTimerStep();
    // Set after the first step, so that step runs idle and copies the whole lit box.
    m_activity = true;
}

void CSlideshowWnd::StopActivityLater()
{
    m_timers.Start(kTimerStopActivity, kStopActivityMs);
}

int CSlideshowWnd::RandomPeriodMs()
{
    const int period = m_displayPeriod > 0 ? m_displayPeriod : kDefaultDisplayPeriod;
    // Whole seconds from 0 to period-1: period 15 and Next() = 37 give 7 s, 7000 ms.
    return (util::Random::Next() % period) * 1000;
}

void CSlideshowWnd::ScheduleOverlays()
{
    m_timers.Start(kTimerNewsPanel, RandomPeriodMs());
    m_timers.Start(kTimerWeatherPanel, RandomPeriodMs());
}

void CSlideshowWnd::PlayResourceSound(int id)
{
    if (app::CSettingsStore::ReadFlag(app::Settings::bCheckDisableSound))
        return;
    platform::PlayResourceSound(id);
}

// --- picture changes and layout ---

bool CSlideshowWnd::SwitchLayout(bool fullScreen)
{
    // Normal exactly when the picture rect has its saved width.
    const bool normalNow = m_layout.pictureRect.width() == m_savedPictureRect.width();
    if (fullScreen && normalNow) {
        // The scaled canvas, centred in the window like every other rectangle,
        // so a full-screen picture stands in the middle of a wide screen too.
        const QPoint o = m_layout.offset;
        const int w = m_layout.designSize.width();
        const int h = m_layout.designSize.height();
        // 40 window pixels turned into design units: with h = 1200 and scale 0.5, split = 1200 -
        // 80 = 1120.
        const int split = static_cast<int>(h - 40 / m_layout.scale());
        m_layout.pictureRect = LayoutRect{o.x(), o.y(), o.x() + w, o.y() + split};
        m_layout.tickerRect = LayoutRect{o.x(), o.y() + split, o.x() + w, o.y() + h};
        return true;
    }
    if (!fullScreen && !normalNow) {
        m_layout.pictureRect = m_savedPictureRect;
        m_layout.tickerRect = m_savedTickerRect;
        return true;
    }
    // Already in the layout asked for, so nothing needs repainting whole.
    return false;
}

void CSlideshowWnd::ShowLoadedPicture()
{
    if (!m_state)
        return;
    // A picture that could not be loaded leaves the layout of the one on screen.
    const bool switched = m_state->Painter().Pictures().Loaded() && SwitchLayout(m_state->LastLoadFullScreen());
    RepaintNow(switched ? m_pixels.Rect() : m_layout.pictureRect.toQRect());
}

bool CSlideshowWnd::PictureShownElsewhere(const std::string&) const
{
    // No picture is ever reported as shown in another view.
    return false;
}

void CSlideshowWnd::ChangePicture()
{
    if (!m_state || m_state->PictureCount() == 0)
        return;
    m_state->AdvancePicture();
    ShowLoadedPicture();

    const int r = util::Random::Next();
    // One time in three, once both panel steps have acted, neither panel timer is re-armed.
    if (r % 3 == 0 && m_overlayFlags == kAllOverlayFlags)
        return;
    // After the news step has acted, it re-arms its own timer from its fade callbacks.
    if (!(m_overlayFlags & kNewsTimerActed))
        m_timers.Start(kTimerNewsPanel, RandomPeriodMs());
    m_timers.Start(kTimerWeatherPanel, RandomPeriodMs());
}

// --- timers ---

void CSlideshowWnd::OnTimer(int id)
{
    if (!m_state)
        return;
    const int periodMs = m_displayPeriod * 1000;
    switch (id) {
    case kTimerStartup:
        m_timers.Stop(kTimerStartup);
        m_state->Painter().BuildTickerPictures();
        if (m_state->PictureCount() > 0) {
            // Started both before and after ChangePicture.
            m_timers.Start(kTimerChangePicture, periodMs);
            ChangePicture();
            m_timers.Start(kTimerChangePicture, periodMs);
        } else {
            // Polled every 500 ms until the state has pictures.
            m_timers.Start(kTimerWaitForPictures, kWaitForPicturesMs);
        }
        break;
    case kTimerChangePicture:
        ChangePicture();
        break;
    case kTimerWaitForPictures:
        if (m_state->PictureCount() > 0) {
            m_timers.Stop(kTimerWaitForPictures);
            ChangePicture();
            m_timers.Start(kTimerChangePicture, periodMs);
        }
        break;
    case kTimerActivity:
        ActivityTimerStep();
        break;
    case kTimerStopActivity:
        m_timers.Stop(kTimerStopActivity);
        m_activity = false;
        m_timers.Stop(kTimerActivity);
        // Repainting the ticker area puts out the lights, since RepaintNow does not redraw them.
        RepaintNow(m_state->Painter().TickerArea());
        break;
    case kTimerWeatherPanel:
        m_timers.Stop(kTimerWeatherPanel);
        WeatherPanelStep();
        break;
    case kTimerNewsPanel:
        m_timers.Stop(kTimerNewsPanel);
        NewsPanelStep();
        break;
    case kTimerClock:
        ClockStep();
        break;
    default:
        break;
    }
}

void CSlideshowWnd::ActivityTimerStep()
{
    if (!m_state)
        return;
    // Stopped and started again, so the next step comes a full 200 ms from now.
    m_timers.Stop(kTimerActivity);
    // While no activity is on, the step is idle: the whole lit box is copied and the counter
    // stays.
    m_state->Painter().ActivityStep(!m_activity);
    m_timers.Start(kTimerActivity, kActivityMs);
}

void CSlideshowWnd::ClockStep()
{
    // Re-armed each time: the minutes stay on their boundaries however late a
    // timer runs.
    m_timers.Start(kTimerClock, CClockFace::MsToNextMinute(QTime::currentTime()));
    RepaintNow(m_state->Painter().ClockRect());
}

bool CSlideshowWnd::DeferWhileFading(int timerId)
{
    // Only one panel fades at a time; the asking panel retries every 50 ms until the fade ends.
    if (!m_state->Painter().Panels().IsFading())
        return false;
    m_timers.Start(timerId, kFadeRetryMs);
    return true;
}

void CSlideshowWnd::WeatherPanelStep()
{
    CPanelFader& panels = m_state->Painter().Panels();
    // OnTimer has stopped this timer; returning here leaves it off until ChangePicture re-arms it.
    if (FullScreenSetting() || !panels.PanelsBuilt())
        return;
    if (DeferWhileFading(kTimerWeatherPanel))
        return;
    panels.SelectPanel(CPanelFader::kWeatherPanel);
    m_overlayFlags |= kWeatherTimerActed;
    const auto state = panels.GetPanelState(CPanelFader::kWeatherPanel);
    // A panel still fading in or out is left alone; a shown one fades out only when Next() is odd.
    if (state == CPanelFader::PanelState::Hidden)
        panels.FadeIn();
    else if (state == CPanelFader::PanelState::Shown && util::Random::Next() % 2 == 1)
        panels.FadeOut();
}

void CSlideshowWnd::NewsPanelStep()
{
    CPanelFader& panels = m_state->Painter().Panels();
    if (FullScreenSetting() || !panels.PanelsBuilt())
        return;
    if (DeferWhileFading(kTimerNewsPanel))
        return;
    panels.SelectPanel(CPanelFader::kNewsPanel);
    m_overlayFlags |= kNewsTimerActed;
    const auto state = panels.GetPanelState(CPanelFader::kNewsPanel);
    if (state == CPanelFader::PanelState::Hidden) {
        // Once shown, the news panel stays for 5 to period+4 s: 5..19 s with period 15.
        panels.FadeIn([this] {
            const int period = m_displayPeriod > 0 ? m_displayPeriod : kDefaultDisplayPeriod;
            m_timers.Start(kTimerNewsPanel, (util::Random::Next() % period + 5) * 1000);
        });
    } else if (state == CPanelFader::PanelState::Shown) {
        panels.FadeOut([this] {
            // The state may be gone by the time the fade ends.
            if (!m_state)
                return;
            // Fresh content with the next item, blended at alpha 0, ready for the next step to
            // fade in.
            m_state->Painter().BuildNewsPanel(m_state->Ticker());
            // The next step comes after 500 to 1499 ms and finds the panel hidden, so it fades the
            // new item in.
            m_timers.Start(kTimerNewsPanel, util::Random::Next() % 1000 + 500);
        });
    }
}

}
