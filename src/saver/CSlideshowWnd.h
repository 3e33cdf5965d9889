#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QColor>
#include <QImage>
#include <QWidget>

#include "platform/CWindowTimers.h"
#include "saver/CScreenLayout.h"
#include "saver/CViewPixels.h"
#include "saver/IPainterHost.h"

class QPainter;

namespace saver {

class CZandoroPV;
class CSlideshowPainter;

// The window that shows the slideshow: the current picture set into the
// background artwork with its description, and the overlays the painter draws.
// Used alone as the preview (inside the host's preview window), and as the base
// of the full-screen saver window, which adds the input rules and online drivers.
//
// The window is created (OnCreate) when it is first shown, or by Create(): the
// layout is scaled once to the window's size in device pixels then. The painter
// draws into the view's pixels (CViewPixels): a screen image of that size, whose
// paint events only copy from it, or for a top-level view (the saver's windows)
// Qt's buffer of the window, whose paint events redraw what they cover from the
// slideshow's state. Every rectangle of the layout, the pixels and the painter is
// in device pixels. The most recently constructed view is the process's current
// view. Window thread only.
class CSlideshowWnd : public QWidget, public IPainterHost {
    Q_OBJECT

public:
    // View timers by id.
    enum TimerId {
        kTimerStartup = 7,
        kTimerChangePicture = 8,
        kTimerWaitForPictures = 9,
        kTimerActivity = 12,
        kTimerStopActivity = 13,
        kTimerWeatherPanel = 14,
        kTimerNewsPanel = 15,
        kTimerClock = 16, // just past each minute's start while the clock is shown
    };

    // `saverFlag` is true for the full-screen saver (blank cursor), false for the
    // preview and the configuration dialog (arrow cursor). `pixels` says where the
    // view draws: a top-level window may draw into its window buffer.
    explicit CSlideshowWnd(bool saverFlag, QWidget* parent = nullptr,
                           CViewPixels::Place pixels = CViewPixels::Place::OwnImage);
    ~CSlideshowWnd() override;

    // The view constructed last that still exists, or nullptr.
    static CSlideshowWnd* GetCurrentView();

    // Runs OnCreate with the window's present size unless it ran already.
    void Create();
    bool IsCreated() const { return m_state != nullptr; }

    // Loads the picture at `path` with no description, switches the layout and
    // repaints the picture area at once.
    void ShowPicture(const std::string& path);
    void SetBackgroundColour(const QColor& colour);
    QColor BackgroundColour() const { return m_backgroundColour; }
    // Draws `text` as status line; with `stopLater` the activity animation stops
    // 30 s later.
    void ShowStatusText(const std::string& text, bool stopLater);
    // The text the status line shows now (ISO-8859-1); empty before the first one.
    const std::string& StatusText() const { return m_statusText; }
    // Starts the activity animation in the ticker box (not in full-screen mode).
    // With motion reduced the lit box is drawn once and its lights stay still.
    void StartActivity();
    // Stops the activity animation 30 s from now.
    void StopActivityLater();
    // Schedules both panel steps at random moments within one display period;
    // the feed client calls it after new data arrived.
    void ScheduleOverlays();
    // Plays the embedded sound `id` asynchronously unless sounds are disabled.
    void PlayResourceSound(int id);

    // Timer handler; the saver window adds its own ids and passes the rest on.
    virtual void OnTimer(int id);
    // The picture change of timer 8: advance, switch the layout, repaint, and
    // schedule the panel steps. The saver window moves its other monitors on too.
    virtual void ChangePicture();
    // Switches between the normal and the full-screen layout of the picture and
    // ticker rectangles; true when the rectangles changed.
    bool SwitchLayout(bool fullScreen);

    // False for a view whose picture index is not to be stored (a further
    // monitor's view beside the saver window).
    virtual bool KeepsPictureIndex() const { return true; }
    // True when the picture at `path` is on show on a monitor this view's
    // sequence keeps apart from; such pictures are passed over.
    virtual bool PictureShownElsewhere(const std::string& path) const;
    // A background another view of this process built, for this view's painter
    // to share when it has the same size; null when there is none.
    virtual QImage BackgroundToShare() const { return QImage(); }

    bool IsSaver() const { return m_saverFlag; }
    int DisplayPeriod() const { return m_displayPeriod; }
    bool ActivityRunning() const { return m_activity; }
    // Read when the view is created: panels appear without fading, the activity
    // lights stay still.
    bool MotionReduced() const { return m_motionReduced; }
    const CScreenLayout& Layout() const { return m_layout; }
    platform::CWindowTimers& Timers() { return m_timers; }
    CZandoroPV* State() { return m_state.get(); }
    CSlideshowPainter* Painter();
    // The size of the slideshow's pixels, fixed when the view is created.
    QSize PixelSize() const { return m_pixels.Size(); }
    // Where the view's pixels live (an own image for a window whose buffer cannot
    // be drawn into).
    CViewPixels::Place PixelsPlace() const { return m_pixels.Where(); }

    // IPainterHost
    QImage& Screen() override { return m_pixels.Pixels(); }
    QImage& BeginDrawing(const QRect& area) override { return m_pixels.Begin(area); }
    void ScreenChanged(const QRect& rect) override;
    void RepaintNow(const QRect& rect) override;
    std::uint32_t& OverlayFlags() override { return m_overlayFlags; }

protected:
    // Reads the display period, scales the layout, builds the slideshow state
    // and starts the start-up timer.
    virtual void OnCreate();
    // Stops the activity timer and destroys the slideshow state, which stores
    // the picture index. Runs once; later calls do nothing.
    virtual void OnDestroy();

    // Switches the layout to the picture just loaded and repaints what changed.
    void ShowLoadedPicture();
    // Makes `view` the process's current view (a further monitor's view leaves
    // that to the saver window).
    static void SetCurrentView(CSlideshowWnd* view) { s_currentView = view; }

    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void NewsPanelStep();
    void WeatherPanelStep();
    void ActivityTimerStep();
    // Repaints the clock's rectangle and waits for the next minute.
    void ClockStep();
    // A paint event of a view whose pixels live in the window buffer: `region`
    // drawn from the slideshow's state, straight into the buffer where that is
    // what `p` paints.
    void PaintFromState(QPainter& p, const QRegion& region);
    // Draws everything the view shows into `box` of `pixels`: background with the
    // panels as they stand, picture, description, clock, the activity's lights and
    // the status line where they are shown; the background colour beyond the
    // slideshow.
    void DrawEverything(QImage& pixels, const QRect& box);
    // Window coordinates to device pixels and back, rounded outward.
    QRect DevicePixels(const QRect& logical) const;
    QRect LogicalRect(const QRect& devicePixels) const;
    // Re-arms a panel timer shortly while a fade still runs.
    bool DeferWhileFading(int timerId);
    int RandomPeriodMs();

    static CSlideshowWnd* s_currentView;

    CScreenLayout m_layout;
    LayoutRect m_savedPictureRect;
    LayoutRect m_savedTickerRect;
    std::uint32_t m_overlayFlags = 0;
    int m_displayPeriod = -1;
    bool m_saverFlag = false;
    bool m_activity = false;
    bool m_motionReduced = false;
    bool m_destroyed = false;
    QColor m_backgroundColour = Qt::black;
    std::string m_statusText;
    CViewPixels m_pixels;
    platform::CWindowTimers m_timers;
    std::unique_ptr<CZandoroPV> m_state;
};

}
