#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QTime>

#include "saver/BackgroundFill.h"
#include "saver/CClockFace.h"
#include "saver/CPanelFader.h"
#include "saver/CPictureLoader.h"

class QPainter;

namespace online {
class CTickerContent;
}

namespace saver {

class CScreenLayout;
struct LayoutRect;
class IPainterHost;

// Draws everything of the slideshow but the window itself: the background
// artwork, the current picture with its description, the content of the news
// and weather panels, the activity animation in the ticker box, the status line
// and, when pictures fill the screen, the weather caption under the picture. It
// owns the picture loader (CPictureLoader) and the panels' fader (CPanelFader).
//
// Lengths are designed on the 1600 x 1200 canvas and taken through the view's
// layout. The layout and the host must outlive the painter. Window thread only.
class CSlideshowPainter {
public:
    // Sets up the fonts, registers the translated labels and builds the
    // background from the embedded artwork and its mask for a window of
    // `windowSize`; on a landscape window the background continues beyond the
    // canvas when the settings ask for it. An embedded picture that cannot be decoded is reported (stop
    // icon) and the program is asked to quit with -1; the background stays black.
    // A `sharedBackground` of the window's size, built by the painter of another
    // view of that size, is taken instead: its pixels are shared, not copied
    // (nothing writes to a background once it is built).
    CSlideshowPainter(const CScreenLayout& layout, QSize windowSize, IPainterHost& host,
                      const QImage& sharedBackground = QImage());
    ~CSlideshowPainter();
    CSlideshowPainter(const CSlideshowPainter&) = delete;
    CSlideshowPainter& operator=(const CSlideshowPainter&) = delete;

    // Decodes the lit ticker box and the panel strip and sizes them to the ticker
    // box and the strip. Errors as for the background.
    void BuildTickerPictures();

    // --- background, picture and description, drawn into the host's screen ---

    // Repaints `box` of `screen`: black in full-screen mode, otherwise the
    // background with every panel that was ever faded in.
    void EraseBackground(QImage& screen, const QRect& box) const;
    // Draws the current picture (nothing before one is loaded) and sets the
    // description anchor; in full-screen mode also the weather caption of
    // `ticker`. Only pixels inside `clip` change.
    void DrawPicture(QImage& screen, const QRect& clip, const online::CTickerContent& ticker);
    void DrawDescription(QImage& screen, const QRect& clip) const;

    // Loads the picture at `path`; on success `description` becomes the
    // picture's description. The answer is true only when a picture was loaded
    // to fill the screen: in the normal layout it is false even on success
    // (Pictures().Loaded() tells success apart). See CPictureLoader::Load.
    bool LoadPicture(const std::string& path, const std::string& description);
    // The current picture and its loading.
    const CPictureLoader& Pictures() const { return *m_pictures; }
    const std::string& Description() const { return m_description; }
    QPoint DescriptionAnchor() const { return m_descriptionAnchor; }

    // --- panels ---

    // Redraw a panel's content from the feed (the news panel takes the next item)
    // and blend it over the background with alpha 0.
    void BuildNewsPanel(online::CTickerContent& ticker);
    void BuildWeatherPanel(const online::CTickerContent& ticker);
    // The panels' states and fades.
    CPanelFader& Panels() { return *m_panels; }
    const CPanelFader& Panels() const { return *m_panels; }

    // --- ticker box ---

    // One step of the activity animation; with `idle` the whole lit box is
    // copied and the step counter stays.
    void ActivityStep(bool idle);
    // The ticker box with, where the background continues beyond the canvas
    // beside it, that continuation: what the lit box's drawing covers and what
    // is repainted to put it out.
    QRect TickerArea() const;
    int ActivityCounter() const { return m_activityStep; }
    // Draws `text` as the status line.
    void DrawStatusText(const std::string& text);
    // Where the status line stands in the present layout; empty when it has no room.
    QRect StatusLineRect() const;

    // --- what the window shows beyond background, panels, picture and clock ---

    // The view repainted `box` from the background: the activity's lights and
    // the status line are gone there.
    void AreaRepainted(const QRect& box);
    // Draws, as far as they lie in `clip`, the activity's lights and then the
    // status line where the window shows them now: a window whose pixels were
    // lost gets them back as they were.
    void DrawLightsAndStatus(QImage& screen, const QRect& clip) const;

    // --- clock ---

    // True when the user asked for the time of day (read when the painter is made).
    bool ShowsClock() const { return m_clock != nullptr; }
    // Where the clock stands in the present layout: between the menu line and the
    // ticker box, or at the left end of the status band when pictures fill the
    // screen. Empty when the clock is off.
    QRect ClockRect() const;
    // Draws the clock showing `time` as far as it lies in `clip`; the background
    // under it must be drawn already.
    void DrawClock(QImage& screen, const QRect& clip, const QTime& time = QTime::currentTime()) const;
    // The clock of the present layout; nullptr when the clock is off.
    const CClockFace* Clock() const;

    const QImage& Background() const { return m_background; }
    // How the background artwork continues beyond its canvas in `layout`.
    static BackgroundTexture ArtworkTexture(const CScreenLayout& layout);
    // Where the scaled artwork lies in the window; the rest of the background
    // is black or, on a wide screen, the artwork's continuation.
    const QRect& CanvasRect() const { return m_canvas; }
    const QImage& TickerBoxPicture() const { return m_tickerBox; }
    const QImage& StripPicture() const { return m_strip; }
    const QFont& BodyFont() const { return m_bodyFont; }
    const QFont& HeadlineFont() const { return m_headlineFont; }
    const QFont& SmallFont() const { return m_smallFont; }

    // Draws `text` as a single line with its top at y: left-aligned from x, or
    // right-aligned ending at x.
    static void DrawTextAt(QPainter& p, int x, int y, const QString& text, bool alignRight);

private:
    // Draws the status line showing `text` as far as it lies in `clip`; the
    // clock, where it stands in the status band, too.
    void DrawStatusLine(QImage& screen, const QRect& clip, const std::string& text) const;
    // The lit ticker box was drawn over `area`.
    void Lit(const QRect& area);
    // Where the scaled artwork sits in the window, centred.
    QRect ArtworkRect() const;
    void BuildBackground();
    void BuildClocks();
    void BuildLitBoxContinuation();
    void DrawWeatherCaption(QImage& screen, const QRect& clip, const online::CTickerContent& ticker,
                            int x0, int y0);
    // Panel `panel` cleared to the strip picture under it, for new content.
    CFadePanel& PanelOverStrip(CPanelFader::Panel panel);
    // A panel's white headline at (left, 60) and its time right-aligned `timeMargin`
    // units from the right edge, 20 above the bottom; leaves the small font set.
    void DrawPanelHeadline(QPainter& p, int left, int timeMargin, const std::string& headline,
                           const std::string& time);
    QFont MakeFont(const char* face, double heightUnits, int weight) const;
    bool FullScreenMode() const;
    // True when the background continues beyond the canvas on this window.
    bool FillsBeyondCanvas() const;

    const CScreenLayout& m_layout;
    IPainterHost& m_host;
    QSize m_windowSize;

    QPoint m_descriptionAnchor;
    std::string m_description;

    QImage m_background; // window size; alpha byte: the artwork's mask
    QRect m_canvas;      // the artwork inside m_background
    QImage m_tickerBox;  // lit ticker box, TickerRect's size
    QImage m_strip;      // strip under the panels, BottomStrip's size
    QImage m_litBoxBeyond; // the lit box continued to the window's edge, or null
    std::unique_ptr<CPictureLoader> m_pictures;
    std::unique_ptr<CPanelFader> m_panels;
    std::unique_ptr<CClockFace> m_clock;           // normal layout
    std::unique_ptr<CClockFace> m_fullScreenClock; // in the status band

    int m_activityStep = 0;
    // Where the window shows the lit ticker box (the activity's lights), and
    // where it shows the status line drawn last, with that line's text. Each
    // drawing over the other takes its area from it; a repaint takes from both.
    QRegion m_litArea;
    QRegion m_statusArea;
    std::string m_statusText;

    QFont m_bodyFont;
    QFont m_headlineFont;
    QFont m_smallFont;
};

}
