#include "widgets/CWndSpecialFX.h"

#include <algorithm>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLayout>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "platform/MessageBox.h"
#include "platform/ReducedMotion.h"
#include "platform/SystemInfo.h"
#include "platform/WindowSystem.h"

namespace widgets {

namespace {

CWndSpecialFX::Environment SystemEnvironment()
{
    CWndSpecialFX::Environment environment;
    environment.animationAllowed = QApplication::isEffectEnabled(Qt::UI_AnimateMenu);
    environment.fadeAllowed = QApplication::isEffectEnabled(Qt::UI_FadeMenu);
    environment.versionClass = platform::GetWindowsVersionClass();
    environment.bitsPerPixel = platform::GetDisplayBitsPerPixel();
    environment.motionReduced = platform::MotionReduced();
    environment.windowsMove = !platform::IsWaylandSession();
    environment.windowOpacity = environment.windowsMove;
    return environment;
}

bool IsHorizontal(int direction)
{
    return direction == CWndSpecialFX::LEFT_TO_RIGHT || direction == CWndSpecialFX::RIGHT_TO_LEFT;
}

bool IsVertical(int direction)
{
    return direction == CWndSpecialFX::TOP_TO_BOTTOM || direction == CWndSpecialFX::BOTTOM_TO_TOP;
}

bool IsCorner(int direction)
{
    return direction >= CWndSpecialFX::FROM_TOP_LEFT && direction <= CWndSpecialFX::FROM_BOTTOM_RIGHT;
}

// The direction a closing effect collapses toward: hiding "left to right" rolls
// the window up toward its right edge, so the collapsed end is the opposite one.
int Mirrored(int direction)
{
    switch (direction) {
    case CWndSpecialFX::LEFT_TO_RIGHT: return CWndSpecialFX::RIGHT_TO_LEFT;
    case CWndSpecialFX::RIGHT_TO_LEFT: return CWndSpecialFX::LEFT_TO_RIGHT;
    case CWndSpecialFX::TOP_TO_BOTTOM: return CWndSpecialFX::BOTTOM_TO_TOP;
    case CWndSpecialFX::BOTTOM_TO_TOP: return CWndSpecialFX::TOP_TO_BOTTOM;
    case CWndSpecialFX::FROM_TOP_LEFT: return CWndSpecialFX::FROM_BOTTOM_RIGHT;
    case CWndSpecialFX::FROM_BOTTOM_LEFT: return CWndSpecialFX::FROM_TOP_RIGHT;
    case CWndSpecialFX::FROM_TOP_RIGHT: return CWndSpecialFX::FROM_BOTTOM_LEFT;
    case CWndSpecialFX::FROM_BOTTOM_RIGHT: return CWndSpecialFX::FROM_TOP_LEFT;
    default: return direction;
    }
}

// Where a side or corner effect starts, for a window occupying `full`: rolling
// shows a one-pixel edge at the starting side; sliding has the whole window
// beside its place. The centre effect starts from the middle point.
QRect CollapsedRect(const QRect& full, int effect, int direction, bool slide)
{
    const int w = full.width();
    const int h = full.height();
    if (effect == CWndSpecialFX::OW_CENTER)
        return QRect(full.center(), QSize(1, 1));
    const bool fromLeft = direction == CWndSpecialFX::LEFT_TO_RIGHT || direction == CWndSpecialFX::FROM_TOP_LEFT
        || direction == CWndSpecialFX::FROM_BOTTOM_LEFT;
    const bool fromRight = direction == CWndSpecialFX::RIGHT_TO_LEFT || direction == CWndSpecialFX::FROM_TOP_RIGHT
        || direction == CWndSpecialFX::FROM_BOTTOM_RIGHT;
    const bool fromTop = direction == CWndSpecialFX::TOP_TO_BOTTOM || direction == CWndSpecialFX::FROM_TOP_LEFT
        || direction == CWndSpecialFX::FROM_TOP_RIGHT;
    const bool fromBottom = direction == CWndSpecialFX::BOTTOM_TO_TOP || direction == CWndSpecialFX::FROM_BOTTOM_LEFT
        || direction == CWndSpecialFX::FROM_BOTTOM_RIGHT;
    if (slide)
        return full.translated(fromLeft ? -w : (fromRight ? w : 0), fromTop ? -h : (fromBottom ? h : 0));
    QRect rect = full;
    if (fromLeft)
        rect.setWidth(1);
    if (fromRight)
        rect.setLeft(full.right());
    if (fromTop)
        rect.setHeight(1);
    if (fromBottom)
        rect.setTop(full.bottom());
    return rect;
}

// The rectangle a fraction `t` (0..1) of the way from `from` to `to`, edge by edge.
QRect Interpolated(const QRect& from, const QRect& to, double t)
{
    auto mix = [t](int a, int b) { return a + static_cast<int>((b - a) * t + (b >= a ? 0.5 : -0.5)); };
    return QRect(QPoint(mix(from.left(), to.left()), mix(from.top(), to.top())),
                 QPoint(mix(from.right(), to.right()), mix(from.bottom(), to.bottom())));
}

// Gives a window that is not on screen the size and place its own show would
// give it, so an effect works on its real geometry: the layout's size (fixed and
// minimum sizes included) unless the program sized the window, and for a dialog
// the middle of its parent window (of its screen without one) unless the program
// placed it, as a dialog places itself when shown.
void PlaceForFirstShow(QWidget* window)
{
    if (window->isVisible())
        return;
    window->ensurePolished();
    if (QLayout* layout = window->layout())
        layout->activate();
    if (!window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    if (!qobject_cast<QDialog*>(window) || window->testAttribute(Qt::WA_Moved))
        return;
    const QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    QScreen* screen = parent ? parent->screen() : window->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QPoint centre = parent && parent->isVisible() ? parent->geometry().center() : area.center();
    QRect placed(QPoint(0, 0), window->size());
    placed.moveCenter(centre);
    // Kept on the screen, the top-left corner first.
    if (!area.isEmpty()) {
        placed.moveRight(std::min(placed.right(), area.right()));
        placed.moveBottom(std::min(placed.bottom(), area.bottom()));
        placed.moveLeft(std::max(placed.left(), area.left()));
        placed.moveTop(std::max(placed.top(), area.top()));
    }
    window->setGeometry(placed);
}

// Waits the rest of `waitMs` since `started` in a nested loop, so timers and
// painting go on; user input is held back.
void WaitRemaining(const QElapsedTimer& started, int waitMs)
{
    const qint64 remaining = waitMs - started.elapsed();
    if (remaining <= 0) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(remaining), &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// Alpha step and wait per step of a fade over `steps` alpha values in
// `durationMs`: one alpha value per step when there is time for each, else as
// many values per step as keep the fade within the duration.
struct FadeTiming {
    int step;
    int waitMs;
};

FadeTiming Timing(int steps, int durationMs)
{
    if (steps <= 0 || durationMs <= 0)
        return {steps > 0 ? steps : 1, 0};
    if (steps < durationMs)
        return {1, static_cast<int>(static_cast<double>(durationMs) / steps + 0.5)};
    const int step = static_cast<int>(static_cast<double>(steps) / durationMs + 0.5);
    return {step, durationMs * step / steps};
}

}

// Notes a close event of the watched window, which ends an opening fade.
class CWndSpecialFX::CloseWatcher final : public QObject {
public:
    explicit CloseWatcher(QWidget* window) : m_window(window) { window->installEventFilter(this); }
    ~CloseWatcher() override
    {
        if (m_window)
            m_window->removeEventFilter(this);
    }
    bool Seen() const { return m_seen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Close)
            m_seen = true;
        return false;
    }

private:
    QPointer<QWidget> m_window;
    bool m_seen = false;
};

CWndSpecialFX::CWndSpecialFX() : CWndSpecialFX(SystemEnvironment()) {}

CWndSpecialFX::CWndSpecialFX(const Environment& environment)
    : m_animationAllowed(environment.animationAllowed && !environment.motionReduced),
      m_fadeAllowed(environment.fadeAllowed && !environment.motionReduced),
      m_motionReduced(environment.motionReduced),
      m_canAnimate(environment.versionClass > 2),
      m_canBlend(environment.versionClass > 5 && environment.windowOpacity),
      m_canLayer(environment.versionClass >= 6 && environment.bitsPerPixel > 8 && environment.windowOpacity),
      m_canShadow(environment.versionClass > 6),
      m_windowsMove(environment.windowsMove)
{
    m_fadeTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_fadeTimer, &QTimer::timeout, [this] { OpeningFadeStep(); });
}

CWndSpecialFX::~CWndSpecialFX() = default;

int CWndSpecialFX::OpenWindow(QWidget* window, int effect, int direction, bool dropShadow, bool force,
                              bool slide, int durationMs, int firstAlpha, int secondAlpha)
{
    if (!window)
        return 0;
    m_window = window;
    Force(force);
    // The compositor draws window shadows here; the request needs nothing of us.
    if (dropShadow && m_canShadow)
        m_shadowAdded = true;
    m_lastResult = Open(window, effect, direction, slide, durationMs, firstAlpha, secondAlpha);
    Unforce();
    return m_lastResult;
}

int CWndSpecialFX::CloseWindow(QWidget* window, int effect, int direction, bool force, bool slide,
                               int durationMs, int firstAlpha, int secondAlpha)
{
    if (!window)
        return 0;
    m_window = window;
    m_shadowAdded = false;
    StopOpeningFade();
    Force(force);
    m_lastResult = Close(window, effect, direction, slide, durationMs, firstAlpha, secondAlpha);
    Unforce();
    return m_lastResult;
}

bool CWndSpecialFX::Force(bool force)
{
    // Forcing overrides a taste for plain windows, never a need for less motion.
    if (!force || m_motionReduced)
        return false;
    m_animationForced = !m_animationAllowed;
    m_fadeForced = !m_fadeAllowed;
    m_animationAllowed = true;
    m_fadeAllowed = true;
    return true;
}

void CWndSpecialFX::Unforce()
{
    if (m_animationForced)
        m_animationAllowed = false;
    if (m_fadeForced)
        m_fadeAllowed = false;
    m_animationForced = false;
    m_fadeForced = false;
}

int CWndSpecialFX::Open(QWidget* window, int effect, int direction, bool slide, int durationMs, int firstAlpha,
                        int secondAlpha)
{
    const bool canRoll = m_animationAllowed && m_canAnimate;
    switch (effect) {
    case OW_NONE:
        window->show();
        return 1;
    case OW_HORIZONTAL:
    case OW_VERTICAL:
    case OW_DIAGONAL:
        if (effect == OW_HORIZONTAL && !IsHorizontal(direction))
            return Error(window, "CWndSpecialFX::OpenWindow( )\nEffect: OW_HORIZONTAL\n\nNo proper direction defined...");
        if (effect == OW_VERTICAL && !IsVertical(direction))
            return Error(window, "CWndSpecialFX::OpenWindow( )\nEffect: OW_VERTICAL\n\nNo proper direction defined...");
        if (effect == OW_DIAGONAL && !IsCorner(direction))
            return Error(window, "CWndSpecialFX::OpenWindow( )\nEffect: OW_DIAGONAL\n\nNo proper start corner defined...");
        if (!canRoll)
            return ShowFallback(window);
        return AnimateReveal(window, effect, direction, slide, false, durationMs);
    case OW_CENTER:
        if (!canRoll)
            return ShowFallback(window);
        return AnimateReveal(window, OW_CENTER, direction, false, false, durationMs);
    case OW_BLEND:
        if (!(m_fadeAllowed && m_canBlend))
            return ShowFallback(window);
        return AnimateOpacity(window, 0.0, 1.0, false, durationMs);
    case OW_ALPHA:
        if (!(m_animationAllowed && m_canLayer))
            return ShowFallback(window);
        window->setWindowOpacity(secondAlpha / 255.0);
        window->show();
        return 1;
    case OW_FADE:
        if (m_fadeAllowed && m_canLayer)
            return OpeningFade(window, firstAlpha, secondAlpha, durationMs);
        if (m_fadeAllowed && m_canBlend)
            return AnimateOpacity(window, 0.0, 1.0, false, durationMs);
        return ShowFallback(window);
    default:
        return Error(window, "CWndSpecialFX::OpenWindow( )\n\nNo proper effect defined...");
    }
}

int CWndSpecialFX::Close(QWidget* window, int effect, int direction, bool slide, int durationMs, int firstAlpha,
                         int secondAlpha)
{
    const bool canRoll = m_animationAllowed && m_canAnimate;
    switch (effect) {
    case CW_NONE:
        window->hide();
        return 1;
    case CW_HORIZONTAL:
    case CW_VERTICAL:
    case CW_DIAGONAL:
        if (effect == CW_HORIZONTAL && !IsHorizontal(direction))
            return Error(window, "CWndSpecialFX::CloseWindow( )\nEffect: CW_HORIZONTAL\n\nNo proper direction defined...");
        if (effect == CW_VERTICAL && !IsVertical(direction))
            return Error(window, "CWndSpecialFX::CloseWindow( )\nEffect: CW_VERTICAL\n\nNo proper direction defined...");
        if (effect == CW_DIAGONAL && !IsCorner(direction))
            return Error(window, "CWndSpecialFX::CloseWindow( )\nEffect: CW_DIAGONAL\n\nNo proper start corner defined...");
        if (!canRoll)
            return HideFallback(window);
        return AnimateReveal(window, effect, Mirrored(direction), slide, true, durationMs);
    case CW_CENTER:
        if (!canRoll)
            return HideFallback(window);
        return AnimateReveal(window, OW_CENTER, direction, false, true, durationMs);
    case CW_FADE:
        if (m_fadeAllowed && m_canLayer)
            return ClosingFade(window, firstAlpha, secondAlpha, durationMs);
        [[fallthrough]];
    case CW_BLEND:
        if (!(m_fadeAllowed && m_canBlend))
            return HideFallback(window);
        return AnimateOpacity(window, 1.0, 0.0, true, durationMs);
    default:
        return Error(window, "CWndSpecialFX::CloseWindow( )\n\nNo proper effect defined...");
    }
}

// Rolling and the centre effect keep the window at its size and place and show a
// growing (or shrinking) part of it through the window's mask; sliding moves the
// window at its size. So fixed and minimum sizes never stand in the way.
int CWndSpecialFX::AnimateReveal(QWidget* window, int effect, int direction, bool slide, bool hide,
                                   int durationMs)
{
    // Where windows cannot be moved, a slide reveals the window in place instead.
    slide = slide && m_windowsMove;
    if (!hide)
        PlaceForFirstShow(window);
    const QRect full = window->geometry();
    const QRect whole(QPoint(0, 0), full.size());
    const QRect collapsed = CollapsedRect(whole, effect, direction, slide);
    auto apply = [window, slide, full, whole, collapsed, hide](double progress) {
        const double shown = hide ? 1.0 - progress : progress;
        const QRect part = Interpolated(collapsed, whole, shown);
        if (slide)
            window->setGeometry(part.translated(full.topLeft()));
        else
            window->setMask(QRegion(part));
    };
    QVariantAnimation animation;
    animation.setDuration(durationMs > 0 ? durationMs : 0);
    animation.setStartValue(0.0);
    animation.setEndValue(1.0);
    animation.setEasingCurve(slide ? QEasingCurve::OutCubic : QEasingCurve::Linear);
    QObject::connect(&animation, &QVariantAnimation::valueChanged, window,
                     [apply](const QVariant& value) { apply(value.toDouble()); });
    if (!hide) {
        apply(0.0);
        window->show();
        window->activateWindow();
    }
    if (!RunToEnd(window, animation))
        return 1;
    if (hide)
        window->hide();
    window->clearMask();
    window->setGeometry(full);
    return 1;
}

int CWndSpecialFX::AnimateOpacity(QWidget* window, double from, double to, bool hide, int durationMs)
{
    QPropertyAnimation animation(window, "windowOpacity");
    animation.setDuration(durationMs > 0 ? durationMs : 0);
    animation.setStartValue(from);
    animation.setEndValue(to);
    window->setWindowOpacity(from);
    if (!hide) {
        window->show();
        window->activateWindow();
    }
    if (!RunToEnd(window, animation))
        return 1;
    if (hide) {
        window->hide();
        // Hidden windows keep no translucency: the next opening starts opaque.
        window->setWindowOpacity(1.0);
    }
    return 1;
}

// Opacity steps from the first to the second alpha over the duration, one step
// per tick of the fade timer: the call returns at once and no event is handled
// inside it. A close request of the window, its destruction and any closing of
// this object end the fade.
int CWndSpecialFX::OpeningFade(QWidget* window, int firstAlpha, int secondAlpha, int durationMs)
{
    StopOpeningFade();
    window->setWindowOpacity(0.0);
    window->showNormal();
    if (secondAlpha < firstAlpha)
        return 1;

    const FadeTiming timing = Timing(secondAlpha - firstAlpha, durationMs);
    window->setWindowOpacity(firstAlpha / 255.0);
    m_fadeWindow = window;
    m_fadeAlpha = firstAlpha;
    m_fadeLastAlpha = secondAlpha;
    m_fadeStep = timing.step;
    m_fadeCloseWatcher = std::make_unique<CloseWatcher>(window);
    m_fadeTimer.start(timing.waitMs);
    return 1;
}

void CWndSpecialFX::OpeningFadeStep()
{
    m_fadeAlpha += m_fadeStep;
    if (!m_fadeWindow || m_fadeCloseWatcher->Seen() || m_fadeAlpha > m_fadeLastAlpha) {
        StopOpeningFade();
        return;
    }
    m_fadeWindow->setWindowOpacity(m_fadeAlpha / 255.0);
}

void CWndSpecialFX::StopOpeningFade()
{
    m_fadeTimer.stop();
    m_fadeCloseWatcher.reset();
    m_fadeWindow = nullptr;
}

int CWndSpecialFX::ClosingFade(QWidget* window, int firstAlpha, int secondAlpha, int durationMs)
{
    QPointer<QWidget> guard(window);
    if (firstAlpha >= secondAlpha) {
        const FadeTiming timing = Timing(firstAlpha - secondAlpha, durationMs);
        for (int alpha = firstAlpha; alpha >= secondAlpha; alpha -= timing.step) {
            QElapsedTimer started;
            started.start();
            window->setWindowOpacity(alpha / 255.0);
            WaitRemaining(started, timing.waitMs);
            if (!guard)
                return 1;
        }
    }
    window->hide();
    window->setWindowOpacity(1.0);
    return 1;
}

bool CWndSpecialFX::RunToEnd(QWidget* window, QVariantAnimation& animation)
{
    QPointer<QWidget> guard(window);
    QEventLoop loop;
    QObject::connect(&animation, &QAbstractAnimation::finished, &loop, &QEventLoop::quit);
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    animation.start();
    if (animation.state() == QAbstractAnimation::Running)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return !guard.isNull();
}

int CWndSpecialFX::ShowFallback(QWidget* window)
{
    // Opening means showing: a window is made visible without the animation.
    window->show();
    return 0;
}

int CWndSpecialFX::HideFallback(QWidget* window)
{
    window->hide();
    return 0;
}

int CWndSpecialFX::Error(QWidget* window, const char* text)
{
    platform::ShowMessageBox(window, text, "Error:", app::MessageIcon::Stop, platform::MessageButtons::Ok);
    return 0;
}

}
