/*
 * Draws the slideshow display into window-sized images for a host view. The parts are a background
 * built from embedded artwork, the current picture with its description, a weather caption, two
 * clocks, the news and weather panels, and the ticker box with its activity sweep and status line.
 * The constructor builds the background and clocks, or takes a shared background of the right
 * size. BuildTickerPictures is a separate call, and ActivityStep and the status line use the
 * pictures it makes. Two regions record what ActivityStep and DrawStatusText drew straight to the
 * screen, so DrawLightsAndStatus can redraw them until AreaRepainted clears them. The full-screen
 * setting is read on each call.
 */
#include "saver/CSlideshowPainter.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "app/AppContext.h"
#include "app/CSettingsStore.h"
#include "app/CTranslator.h"
#include "app/SettingsTable.h"
#include "image/PLAnyBmp.h"
#include "image/PLAnyPicDecoder.h"
#include "image/PLTextException.h"
#include "online/CTickerContent.h"
#include "saver/BackgroundFill.h"
#include "saver/BitmapOps.h"
#include "saver/CScreenLayout.h"
#include "saver/IPainterHost.h"
#include "saver/PictureOps.h"
#include "util/Random.h"

namespace saver {

namespace {

// Embedded pictures of the display.
constexpr int kArtworkResource = 110;
constexpr int kArtworkMaskResource = 112;
constexpr int kStripResource = 116;
constexpr int kTickerBoxResource = 359;

const QColor kLightGrey(224, 224, 224);

// The labels of the panels and the caption, with their German twins.
const char* const kFeelsLike = "Feels like: ";
const char* const kHumidity = "Humidity: ";
const char* const kPressure = "Pressure: ";
const char* const kVisibility = "Visibility: ";
const char* const kWindspeed = "Windspeed: ";
const char* const kHintF1 = "F1-Button = read this news online";
const char* const kHintF2 = "F2-Button = set current images as wallpaper";

// Runs on every painter's construction and gives each English label its German text in the global
// translator.
void RegisterLabels()
{
    auto& translator = app::CTranslator::Global();
    translator.RegisterText(kFeelsLike, "F\xFChltemperatur: @");
    translator.RegisterText(kHumidity, "Feuchtigkeit: @");
    translator.RegisterText(kPressure, "Druck: @");
    translator.RegisterText(kVisibility, "Sicht: @");
    translator.RegisterText(kWindspeed, "Windgeschwindigkeit: @");
    translator.RegisterText(kHintF1, "F1-Taste = diese News online lesen@");
    translator.RegisterText(kHintF2, "F2-Taste = Aktuelles Bild als Hintergrundbild setzen@");
}

std::string Tr(const char* english)
{
    return app::CTranslator::Global().Translate(english);
}

// Each byte becomes one character, so UTF-8 bytes in a label or feed text show as several
// characters.
QString Text(const std::string& latin1)
{
    return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
}

// The detail lines of a weather report, in the order both the weather panel
// (one a line) and the full-screen caption (on two lines, with dashes) show them.
struct WeatherLine {
    const char* label; // translated, except "Wind: "
    bool translated;
    // Member pointer to the record field that holds this detail; WeatherDetails reads it with .*.
    std::string online::CWeatherRecord::*value;
    // Written before the text, in the caption only. The newline on the wind line starts the
    // caption's second line.
    const char* captionBefore;
    // Written after the text, in the caption only. Pressure and wind speed have none, so each
    // caption line ends without a dash.
    const char* captionAfter;
};
// Both layouts walk this table from top to bottom. If the pressure is missing, the caption's first
// line ends in the dash left by visibility.
const WeatherLine kWeatherLines[] = {
    {kFeelsLike, true, &online::CWeatherRecord::feelsLike, "", " - "},
    {kHumidity, true, &online::CWeatherRecord::humidity, "", " - "},
    {kVisibility, true, &online::CWeatherRecord::visibility, "", " - "},
    {kPressure, true, &online::CWeatherRecord::pressure, "", ""},
    {"Wind: ", false, &online::CWeatherRecord::wind, "\n", " - "},
    {kWindspeed, true, &online::CWeatherRecord::windSpeed, "", ""},
};

enum class WeatherLayout { Panel, Caption };

// Station, clouds and temperature: the headline of a weather report.
std::string WeatherHeadline(const online::CWeatherRecord& weather)
{
    // With neither clouds nor a temperature the headline is the station alone; station S, clouds
    // "Fog" and temp "3" give "S: Fog 3".
    std::string line = weather.station;
    if (!weather.clouds.empty())
        line += ": " + weather.clouds;
    if (!weather.temp.empty())
        line += " " + weather.temp;
    return line;
}

// The report's details for the panel (a line each) or the caption; a detail the
// report lacks is left out.
std::string WeatherDetails(const online::CWeatherRecord& weather, WeatherLayout layout)
{
    std::string details;
    for (const WeatherLine& line : kWeatherLines) {
        const std::string& value = weather.*line.value;
        if (value.empty())
            continue;
        const std::string text = (line.translated ? Tr(line.label) : std::string(line.label)) + value;
        // Panel lines are joined by newlines only between entries, so the text has no leading or
        // trailing newline.
        if (layout == WeatherLayout::Panel)
            details += (details.empty() ? "" : "\n") + text;
        else
            details += line.captionBefore + text + line.captionAfter;
    }
    return details;
}

// Shows the decoder's text and asks the program to end: the display cannot work
// without its embedded pictures.
void ReportEmbeddedPictureError(const PLTextException& e)
{
    app::AppContext::ShowMessage(e.GetText(), app::MessageIcon::Stop);
    app::AppContext::RequestQuit(-1);
}

// Copies `part` of `image` to `screen` with its top-left corner at `at`, as far
// as it lies inside `clip`.
void CopyPartClipped(const QImage& image, const QRect& part, QPoint at, const QRect& clip, QImage& screen)
{
    // The target is the part of the destination box that lies inside clip. Shifting it back by at
    // minus part's corner gives the matching source area. Example: part at (0,0), at (100,50) and
    // a clip starting at x 120 read the source from x 20.
    const QRect target = clip.intersected(QRect(at, part.size()));
    if (!target.isEmpty())
        CopyRect(image, target.translated(part.topLeft() - at), screen, target.topLeft());
}

// Copies all of `image` to `screen` at `at`, as far as it lies inside `clip`.
void CopyClipped(const QImage& image, QPoint at, const QRect& clip, QImage& screen)
{
    CopyPartClipped(image, image.rect(), at, clip, screen);
}

void DrawWrapped(QPainter& p, const QRect& rect, const QString& text)
{
    // Word-broken, top-aligned and not clipped to the rectangle, as multi-line
    // text with a vertical-centre request is drawn on the original platform.
    p.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextDontClip, text);
}

}

CSlideshowPainter::CSlideshowPainter(const CScreenLayout& layout, QSize windowSize,
                                     IPainterHost& host, const QImage& sharedBackground)
    : m_layout(layout)
    , m_host(host)
    , m_windowSize(windowSize)
    , m_pictures(std::make_unique<CPictureLoader>(layout, m_background))
    , m_panels(std::make_unique<CPanelFader>(layout, m_background, host))
{
    // Font heights come from the layout's current scale, so the layout must be scaled before the
    // painter is built.
    m_bodyFont = MakeFont("Arial", 18, QFont::Normal);
    m_headlineFont = MakeFont("Verdana", 18, QFont::Bold);
    m_smallFont = MakeFont("Arial", 15, QFont::Normal);
    RegisterLabels();
    // A shared background is reused only when it has exactly the window's size (at least 1 x 1),
    // which skips a second decode and resize.
    if (!sharedBackground.isNull() && sharedBackground.size() == m_windowSize.expandedTo(QSize(1, 1))) {
        m_background = sharedBackground;
        // Sets the same clipped canvas that BuildBackground would set.
        m_canvas = ArtworkRect().intersected(m_background.rect());
    } else {
        BuildBackground();
    }
    BuildClocks();
}

CSlideshowPainter::~CSlideshowPainter() = default;

QFont CSlideshowPainter::MakeFont(const char* face, double heightUnits, int weight) const
{
    // Every font starts from one description (Times New Roman, antialiased) and
    // then gets its face, character height and weight. The faces used are sans
    // faces: where one is missing, fontconfig is to pick a sans font, not a serif.
    QFont font(QStringLiteral("Times New Roman"));
    font.setFamily(QString::fromLatin1(face));
    font.setStyleHint(QFont::SansSerif, QFont::PreferAntialias);
    // At least one pixel, since a large scale can truncate a small height to 0.
    font.setPixelSize(std::max(1, m_layout.Len(heightUnits)));
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

BackgroundTexture CSlideshowPainter::ArtworkTexture(const CScreenLayout& layout)
{
    // The artwork's weave repeats every 32 units both ways, in phase with its
    // top-left corner; its outer 6 units hold no drawn element on any side.
    BackgroundTexture texture;
    // Kept fractional: at s = 1.111 the period is 28.8 pixels, where Len would give 28.
    texture.period = 32 / layout.scale();
    texture.edgeDepth = std::max(1, layout.Len(6));
    texture.poolRadius = layout.Len(16);
    return texture;
}

bool CSlideshowPainter::FillsBeyondCanvas() const
{
    // A portrait screen keeps its bands: the artwork would have to continue far
    // beyond anything it shows.
    return m_windowSize.width() >= m_windowSize.height()
           && app::CSettingsStore::ReadFlag(app::Settings::bFillWideScreens);
}

bool CSlideshowPainter::FullScreenMode() const
{
    return app::CSettingsStore::ReadFlag(app::Settings::bCheckImagesFullscreen);
}

// --- embedded pictures ---

QRect CSlideshowPainter::ArtworkRect() const
{
    // The sizes are truncated, while ApplyScale rounds designSize, so this rectangle can be one
    // pixel smaller than the scaled canvas.
    const double s = m_layout.scale();
    const QSize size(static_cast<int>(CScreenLayout::kDesignWidth / s),
                     static_cast<int>(CScreenLayout::kDesignHeight / s));
    // An empty window counts as 1 x 1. A canvas larger than the window gets negative offsets and
    // is cut at the window edges.
    const QSize window = m_windowSize.expandedTo(QSize(1, 1));
    return QRect(QPoint((window.width() - size.width()) / 2, (window.height() - size.height()) / 2), size);
}

void CSlideshowPainter::BuildBackground()
{
    // The image starts black, so the bands beside the centred canvas stay black unless they are
    // filled beyond the canvas.
    m_background = QImage(m_windowSize.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    m_background.fill(QColor(0, 0, 0));
    try {
        PLAnyBmp artwork;
        DecodeResource(m_pictures->Decoder(), kArtworkResource, artwork);
        PLAnyBmp mask;
        DecodeResource(m_pictures->Decoder(), kArtworkMaskResource, mask, 0);
        // The alpha is set before resizing, so the resize works on the masked artwork.
        artwork.SetAlphaFromMask(mask);
        const QRect artworkRect = ArtworkRect();
        PLAnyBmp sized;
        ResizeBilinear(artwork, sized, artworkRect.width(), artworkRect.height());
        const QImage view = ImageView(sized);
        CopyRect(view, view.rect(), m_background, artworkRect.topLeft());
        // Clipped to the window, so the texture continuation starts from pixels that exist.
        m_canvas = artworkRect.intersected(m_background.rect());
        if (FillsBeyondCanvas())
            ContinueBeyondCanvas(m_background, m_canvas, ArtworkTexture(m_layout));
    } catch (const PLTextException& e) {
        // After a failed decode the background stays black, m_canvas keeps its previous value and
        // the program is asked to quit.
        ReportEmbeddedPictureError(e);
    }
}

void CSlideshowPainter::BuildClocks()
{
    // Without the clock setting neither clock exists, and Clock() returns nullptr in both modes.
    if (!app::CSettingsStore::ReadFlag(app::Settings::bShowClock))
        return;
    const QLocale locale = CClockFace::ProgramLocale();
    m_clock = std::make_unique<CClockFace>(m_layout.clockRect.toQRect(), MakeFont("Verdana", 36, QFont::Bold),
                                           locale);

    // In the status band's font at its left end, as large as the largest time,
    // and below the lowest bottom a full-screen picture can have.
    const QFontMetrics metrics(m_bodyFont);
    const CClockFace measure(QRect(), m_bodyFont, locale);
    QSize size;
    // The clock's size is the largest bounding box of three sample times, each widened by 4
    // pixels.
    for (const QTime sample : {QTime(23, 58), QTime(10, 58), QTime(0, 0)}) {
        // A 65536-pixel box keeps the single line from wrapping, so the bounds give its natural
        // size.
        const QRect bounds = metrics.boundingRect(QRect(0, 0, 1 << 16, 1 << 16), Qt::AlignLeft | Qt::AlignTop,
                                                  measure.Text(sample));
        size = size.expandedTo(bounds.size() + QSize(4, 0));
    }
    const double s = m_layout.scale();
    const int left = m_layout.offset.x() + 20;
    const int bottom = m_layout.offset.y() + m_layout.designSize.height();
    // Example: with bottom 1080, s = 1.111 and a 30-pixel clock, bottom - 30 - 20 = 1030 but
    // lowestPicture is about 1035. The clock therefore starts at 1035 and may reach below the
    // canvas.
    const int lowestPicture = bottom + static_cast<int>(-50 / s);
    const int top = std::max(bottom - size.height() - 20, lowestPicture);
    m_fullScreenClock = std::make_unique<CClockFace>(QRect(QPoint(left, top), size), m_bodyFont, locale);
}

void CSlideshowPainter::BuildLitBoxContinuation()
{
    // The lit box is lighter than the artwork's box, whose continuation the
    // background holds: where the box meets the canvas edge, the lit box gets
    // its own continuation, drawn whenever its right end is.
    m_litBoxBeyond = QImage();
    const LayoutRect& ticker = m_layout.tickerRect;
    const int beyond = m_background.width() - ticker.right;
    // There is nothing to continue when filling is off, in full-screen mode, without a ticker box,
    // when the box reaches the window edge, or when it ends inside the canvas.
    if (!FillsBeyondCanvas() || FullScreenMode() || m_tickerBox.isNull() || beyond <= 0
        || ticker.right < m_canvas.right())
        return;
    // The box is copied into a wider image and continued into the extra columns, and only those
    // columns are kept. In a 1920 x 1080 window the ticker's right edge is 1680 (1440 plus the 240
    // offset), so beyond is 240 columns.
    QImage wide(m_tickerBox.width() + beyond, m_tickerBox.height(), QImage::Format_RGB32);
    CopyRect(m_tickerBox, m_tickerBox.rect(), wide, QPoint(0, 0));
    // The box is a smooth panel with no weave: its rows go on in their tone.
    BackgroundTexture plain = ArtworkTexture(m_layout);
    plain.period = 0.0;
    ContinueBeyondCanvas(wide, m_tickerBox.rect(), plain);
    m_litBoxBeyond = wide.copy(m_tickerBox.width(), 0, beyond, m_tickerBox.height());
}

QRect CSlideshowPainter::TickerArea() const
{
    const QRect ticker = m_layout.tickerRect.toQRect();
    if (m_litBoxBeyond.isNull() || FullScreenMode())
        return ticker;
    // The continuation sits to the right of the box, at its top, with the same height.
    return ticker.united(QRect(QPoint(m_layout.tickerRect.right, ticker.top()), m_litBoxBeyond.size()));
}

void CSlideshowPainter::BuildTickerPictures()
{
    try {
        PLAnyBmp box;
        DecodeResource(m_pictures->Decoder(), kTickerBoxResource, box);
        PLAnyBmp sizedBox;
        ResizeBilinear(box, sizedBox, m_layout.tickerRect.width(), m_layout.tickerRect.height());
        // copy() gives the image pixels of its own, which outlive sizedBox at the end of the
        // block.
        m_tickerBox = ImageView(sizedBox).copy();
        // Needs m_tickerBox, so it runs only after the box is set.
        BuildLitBoxContinuation();

        PLAnyBmp strip;
        DecodeResource(m_pictures->Decoder(), kStripResource, strip);
        PLAnyBmp sizedStrip;
        ResizeBilinear(strip, sizedStrip, m_layout.bottomStrip.width(), m_layout.bottomStrip.height());
        m_strip = ImageView(sizedStrip).copy();
    } catch (const PLTextException& e) {
        // A failure while building the strip leaves the new box in place and m_strip as it was.
        ReportEmbeddedPictureError(e);
    }
}

// --- background, picture, description ---

void CSlideshowPainter::EraseBackground(QImage& screen, const QRect& box) const
{
    if (box.isEmpty())
        return;
    // Full-screen mode ignores the background and panels; the box only turns black.
    if (FullScreenMode()) {
        QPainter p(&screen);
        p.fillRect(box, Qt::black);
        return;
    }
    CopyRect(m_background, box, screen, box.topLeft());
    // The panels currently shown are drawn over the copied background, within the box.
    m_panels->DrawShownPanels(screen, box);
}

void CSlideshowPainter::DrawPicture(QImage& screen, const QRect& clip,
                                    const online::CTickerContent& ticker)
{
    if (m_pictures->Picture().isNull())
        return;
    const double s = m_layout.scale();
    const int pw = m_pictures->Picture().width();
    const int ph = m_pictures->Picture().height();
    if (!FullScreenMode()) {
        const LayoutRect& inner = m_layout.pictureInnerRect;
        const int left = inner.left + (inner.width() - pw) / 2;
        const int top = inner.top + (inner.height() - ph) / 2;
        // The composite is used only when its size matches the picture's; otherwise the plain
        // picture is shown.
        const QImage& shown = m_pictures->Composite().size() == m_pictures->Picture().size() ? m_pictures->Composite() : m_pictures->Picture();
        CopyClipped(shown, QPoint(left, top), clip, screen);
        // The anchor is the picture's bottom-right corner moved 14 units left and 28 up.
        // DrawDescription right-aligns its text to it.
        m_descriptionAnchor = QPoint(static_cast<int>(left + pw - 14 / s),
                                     static_cast<int>(top + ph - 28 / s));
        return;
    }
    // Centred on the scaled canvas, which is centred in the window.
    const QSize design = m_layout.designSize;
    const int x0 = m_layout.offset.x() + (design.width() - pw) / 2;
    // Raised 50 design units above centre; the weather caption is drawn beneath the picture.
    const int y0 = m_layout.offset.y() + static_cast<int>((design.height() - ph) / 2 - 50 / s);
    CopyClipped(m_pictures->Picture(), QPoint(x0, y0), clip, screen);
    m_descriptionAnchor = QPoint(static_cast<int>(x0 + pw - 14 / s),
                                 static_cast<int>(y0 + ph - 28 / s));
    // Only full-screen mode draws the weather caption.
    DrawWeatherCaption(screen, clip, ticker, x0, y0);
}

void CSlideshowPainter::DrawWeatherCaption(QImage& screen, const QRect& clip,
                                           const online::CTickerContent& ticker, int x0, int y0)
{
    const online::CWeatherRecord* weather = ticker.GetWeather();
    if (!weather)
        return;
    const double s = m_layout.scale();
    const int ph = m_pictures->Picture().height();

    const std::string details = WeatherDetails(*weather, WeatherLayout::Caption);

    const int x = static_cast<int>(x0 + 25 / s);
    const int y = static_cast<int>(y0 + ph + 28 / s);
    // The caption is 200 units wider than the news panel, and the time's right edge sits at x +
    // width.
    const int width = static_cast<int>(m_layout.newsPanelRect.width() + 200 / s);

    QPainter p(&screen);
    p.setClipRect(clip);
    p.setPen(kLightGrey);
    p.setFont(m_headlineFont);
    // The headline starts 3 units to the left of the detail text.
    DrawTextAt(p, static_cast<int>(x - 3 / s), y, Text(WeatherHeadline(*weather)), false);
    p.setFont(m_smallFont);
    DrawTextAt(p, x + width, y, Text(weather->time), true);
    p.setFont(m_bodyFont);
    const int top = static_cast<int>(y0 + ph + 50 / s);
    const int bottom = static_cast<int>(m_layout.tickerRect.top - 10 / s);
    // A bottom above top is raised to top, giving a zero-height box; the text still flows downward
    // because DrawWrapped does not clip.
    DrawWrapped(p, QRect(QPoint(x, top), QPoint(x + width - 1, std::max(top, bottom) - 1)),
                Text(details));
}

void CSlideshowPainter::DrawDescription(QImage& screen, const QRect& clip) const
{
    if (m_pictures->Picture().isNull() || m_description.empty())
        return;
    const QString text = Text(m_description);
    const int textWidth = QFontMetrics(m_headlineFont).horizontalAdvance(text);
    // A description wider than the picture plus a margin is not drawn at all.
    if (!(m_pictures->Picture().width() > textWidth - m_layout.Len(14)))
        return;
    QPainter p(&screen);
    p.setClipRect(clip);
    p.setFont(m_headlineFont);
    p.setPen(Qt::black);
    // A black copy one pixel right and down goes under the white text as its shadow.
    DrawTextAt(p, m_descriptionAnchor.x() + 1, m_descriptionAnchor.y() + 1, text, true);
    p.setPen(Qt::white);
    DrawTextAt(p, m_descriptionAnchor.x(), m_descriptionAnchor.y(), text, true);
}

const CClockFace* CSlideshowPainter::Clock() const
{
    // The setting picks the clock on every call, so a change of mode switches clocks without
    // rebuilding them.
    return FullScreenMode() ? m_fullScreenClock.get() : m_clock.get();
}

QRect CSlideshowPainter::ClockRect() const
{
    const CClockFace* clock = Clock();
    return clock ? clock->Rect() : QRect();
}

void CSlideshowPainter::DrawClock(QImage& screen, const QRect& clip, const QTime& time) const
{
    if (const CClockFace* clock = Clock())
        clock->Draw(screen, clip, time);
}

void CSlideshowPainter::DrawTextAt(QPainter& p, int x, int y, const QString& text, bool alignRight)
{
    const QFontMetrics metrics(p.font());
    // The box is two pixels wider than the text's advance. With alignRight it ends at x, so x is
    // the text's right edge; y is its top.
    const int width = metrics.horizontalAdvance(text) + 2;
    const QRect rect(alignRight ? x - width : x, y, width, metrics.height());
    p.drawText(rect, (alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop | Qt::TextSingleLine
                         | Qt::TextDontClip,
               text);
}

// --- loading ---

bool CSlideshowPainter::LoadPicture(const std::string& path, const std::string& description)
{
    const bool fullScreen = FullScreenMode();
    if (!m_pictures->Load(path, fullScreen))
        return false;
    m_description = description;
    // Returns true only for a successful load in full-screen mode. A framed load and a failed load
    // both return false, and a failed load keeps the previous description.
    return fullScreen;
}

// --- panels ---

CFadePanel& CSlideshowPainter::PanelOverStrip(CPanelFader::Panel panel)
{
    CFadePanel& content = m_panels->ContentOf(panel);
    QImage& pixels = content.Pixels();
    pixels.fill(Qt::black);
    // The panel shows the part of the strip picture that lies under it.
    const int stripX = m_panels->PanelPos(panel).x() - m_layout.bottomStrip.left;
    CopyRect(m_strip, QRect(stripX, 0, pixels.width(), pixels.height()), pixels, QPoint(0, 0));
    return content;
}

void CSlideshowPainter::DrawPanelHeadline(QPainter& p, int left, int timeMargin, const std::string& headline,
                                          const std::string& time)
{
    const QPaintDevice& panel = *p.device();
    const double s = m_layout.scale();
    p.setPen(Qt::white);
    p.setFont(m_headlineFont);
    // left and the 60-unit top are design units inside the panel image. The time is right-aligned
    // timeMargin units from the panel's right edge and 20 units above its bottom.
    DrawTextAt(p, m_layout.Len(left), m_layout.Len(60), Text(headline), false);
    p.setFont(m_smallFont);
    DrawTextAt(p, static_cast<int>(panel.width() - timeMargin / s), static_cast<int>(panel.height() - 20 / s),
               Text(time), true);
}

void CSlideshowPainter::BuildNewsPanel(online::CTickerContent& ticker)
{
    CFadePanel& panel = PanelOverStrip(CPanelFader::kNewsPanel);
    QImage& pixels = panel.Pixels();

    // Without a next item the panel keeps only its part of the strip.
    if (const online::CTickerItem* item = ticker.NextItem()) {
        const double s = m_layout.scale();
        const int pw = pixels.width();
        const int ph = pixels.height();
        QPainter p(&pixels);
        DrawPanelHeadline(p, 70, 30, item->headline, item->date);
        std::uint32_t& flags = m_host.OverlayFlags();
        // The flag is kept by the host, so it outlasts this call. The hints appear on the first
        // drawn news panel and afterwards on about one in five.
        if (!(flags & kKeyHintsDrawn) || util::Random::Next() % 5 == 0) {
            DrawTextAt(p, m_layout.Len(70), static_cast<int>(ph - 38 / s), Text(Tr(kHintF1)), false);
            DrawTextAt(p, m_layout.Len(70), static_cast<int>(ph - 20 / s), Text(Tr(kHintF2)), false);
            flags |= kKeyHintsDrawn;
        }
        p.setFont(m_bodyFont);
        // The body runs from 70 units in and 105 down to 30 units short of the right edge, and to
        // the bottom.
        DrawWrapped(p, QRect(QPoint(m_layout.Len(70), m_layout.Len(105)),
                             QPoint(static_cast<int>(pw - 30 / s) - 1, ph - 1)),
                    Text(item->body));
    }
    // Runs whether or not an item was drawn.
    m_panels->BlendTransparent(CPanelFader::kNewsPanel);
}

void CSlideshowPainter::BuildWeatherPanel(const online::CTickerContent& ticker)
{
    CFadePanel& panel = PanelOverStrip(CPanelFader::kWeatherPanel);
    QImage& pixels = panel.Pixels();

    if (const online::CWeatherRecord* weather = ticker.GetWeather()) {
        const double s = m_layout.scale();
        const int pw = pixels.width();
        const int ph = pixels.height();
        QPainter p(&pixels);
        // Same headline placement as the news panel, but 45 units in with the time 35 units from
        // the right.
        DrawPanelHeadline(p, 45, 35, WeatherHeadline(*weather), weather->time);

        const std::string body = WeatherDetails(*weather, WeatherLayout::Panel);

        p.setFont(m_bodyFont);
        DrawWrapped(p, QRect(QPoint(m_layout.Len(45), m_layout.Len(105)),
                             QPoint(static_cast<int>(pw - 30 / s) - 1, ph - 1)),
                    Text(body));
    }
    m_panels->BlendTransparent(CPanelFader::kWeatherPanel);
}

// --- ticker box ---

void CSlideshowPainter::ActivityStep(bool idle)
{
    const LayoutRect& ticker = m_layout.tickerRect;
    const bool beyond = !m_litBoxBeyond.isNull() && !FullScreenMode();
    const QPoint beyondAt(ticker.right, ticker.top);
    // Idle lights the whole box and its continuation at once and leaves the step counter where it
    // is.
    if (idle) {
        const QRect area = TickerArea();
        QImage& screen = m_host.BeginDrawing(area);
        CopyRect(m_tickerBox, m_tickerBox.rect(), screen, QPoint(ticker.left, ticker.top));
        if (beyond)
            CopyRect(m_litBoxBeyond, m_litBoxBeyond.rect(), screen, beyondAt);
        m_host.ScreenChanged(area);
        Lit(area);
        return;
    }
    const int half = ticker.height() / 2;
    const QRect area = TickerArea();
    // Step 0 asks the host to repaint the lower half of the box at once. Steps 1 to 10 then light
    // it again from the left up to activitySteps[step - 1].
    if (m_activityStep == 0) {
        m_host.RepaintNow(QRect(area.left(), ticker.top + half, area.width(), ticker.height() - half));
    } else {
        const int x = m_layout.activitySteps[static_cast<std::size_t>(m_activityStep - 1)];
        // Clamped to the box, so a step left of the box lights nothing, and the last step, equal
        // to the box's right edge, lights its full width.
        const int width = std::clamp(x - ticker.left, 0, m_tickerBox.width());
        const int boxHalf = m_tickerBox.height() / 2;
        const QRect part(0, boxHalf, width, m_tickerBox.height() - boxHalf);
        // The sweep's last step lights the box to its right end.
        const bool toTheEnd = beyond && width == m_tickerBox.width();
        const QRect rest(0, boxHalf, m_litBoxBeyond.width(), m_litBoxBeyond.height() - boxHalf);
        QRect changed = part.translated(ticker.left, ticker.top);
        if (toTheEnd)
            changed = changed.united(rest.translated(beyondAt));
        QImage& screen = m_host.BeginDrawing(changed);
        CopyRect(m_tickerBox, part, screen, QPoint(ticker.left, ticker.top + boxHalf));
        if (toTheEnd)
            CopyRect(m_litBoxBeyond, rest, screen, beyondAt + QPoint(0, boxHalf));
        m_host.ScreenChanged(changed);
        Lit(changed);
    }
    // The counter cycles through 0 to 10: eleven calls per sweep, one repaint and ten lights, and
    // after step 10 it returns to 0.
    m_activityStep = (m_activityStep + 1) % (CScreenLayout::kActivityStepCount + 1);
}

void CSlideshowPainter::Lit(const QRect& area)
{
    // Where the sweep has drawn, the status text is no longer replayed, because the lit box
    // covered it.
    m_litArea += area;
    m_statusArea -= area;
}

void CSlideshowPainter::AreaRepainted(const QRect& box)
{
    // The host's repaint has restored the box, so neither region needs replaying there.
    m_litArea -= box;
    m_statusArea -= box;
}

void CSlideshowPainter::DrawLightsAndStatus(QImage& screen, const QRect& clip) const
{
    const LayoutRect& ticker = m_layout.tickerRect;
    const bool beyond = !m_litBoxBeyond.isNull() && !FullScreenMode();
    // Lights are replayed first and the status line second, each only within clip; Lit has already
    // removed the overlaps between them.
    for (const QRect& part : m_litArea.intersected(clip)) {
        CopyClipped(m_tickerBox, QPoint(ticker.left, ticker.top), part, screen);
        if (beyond)
            CopyClipped(m_litBoxBeyond, QPoint(ticker.right, ticker.top), part, screen);
    }
    for (const QRect& part : m_statusArea.intersected(clip))
        DrawStatusLine(screen, part, m_statusText);
}

QRect CSlideshowPainter::StatusLineRect() const
{
    if (FullScreenMode()) {
        const int left = m_layout.offset.x();
        const int w = left + m_layout.designSize.width();
        const int h = m_layout.offset.y() + m_layout.designSize.height();
        const int th = QFontMetrics(m_bodyFont).height();
        // In full-screen mode the band spans the canvas width along its bottom, one text line plus
        // 20 pixels high.
        return QRect(QPoint(left, h - th - 20), QPoint(w - 1, h - 1));
    }
    const LayoutRect& status = m_layout.statusRect;
    // An empty status rectangle gives no status line.
    if (status.width() <= 0 || status.height() <= 0)
        return QRect();
    return status.toQRect();
}

void CSlideshowPainter::DrawStatusText(const std::string& text)
{
    const QRect area = StatusLineRect();
    if (area.isEmpty())
        return;
    // Drawn straight through the host. The text and area are then kept so DrawLightsAndStatus can
    // redraw them until a sweep or a repaint takes that area.
    DrawStatusLine(m_host.BeginDrawing(area), area, text);
    m_host.ScreenChanged(area);
    m_statusText = text;
    m_statusArea = area;
}

void CSlideshowPainter::DrawStatusLine(QImage& screen, const QRect& clip, const std::string& text) const
{
    const QRect band = StatusLineRect();
    const QRect shownPart = band.intersected(clip);
    if (shownPart.isEmpty() || screen.isNull())
        return;
    const QFontMetrics metrics(m_bodyFont);
    if (FullScreenMode()) {
        const int left = m_layout.offset.x();
        const int w = left + m_layout.designSize.width();
        const int h = m_layout.offset.y() + m_layout.designSize.height();
        // A text wider than the line keeps its start and loses its end; the
        // clock keeps the band's left end.
        const int clockRoom = m_fullScreenClock ? m_fullScreenClock->Rect().width() + 20 : 0;
        const QString shown =
            metrics.elidedText(Text(text), Qt::ElideRight, std::max(0, w - left - 40 - clockRoom));
        const int tw = metrics.horizontalAdvance(shown);
        const int th = metrics.height();
        QPainter p(&screen);
        p.setClipRect(shownPart);
        // The whole band is blackened, limited by the clip to its shown part.
        p.fillRect(band, Qt::black);
        p.setFont(m_bodyFont);
        p.setPen(kLightGrey);
        // Right-aligned, ending 20 pixels inside the canvas's right and bottom edges.
        p.drawText(QRect(QPoint(w - tw - 20, h - th - 20), QPoint(w - 21, h - 21)),
                   Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, shown);
        p.end();
        // Redrawn because the band's black fill may have covered the clock.
        DrawClock(screen, shownPart);
        return;
    }
    // Framed mode builds the line off-screen from the background, the box pixels under it and the
    // text, then copies only its clipped part to the screen.
    QImage line(band.size(), QImage::Format_RGB32);
    CopyRect(m_background, band, line, QPoint(0, 0));
    const QPoint boxPos(m_layout.tickerRect.left, m_layout.tickerRect.top);
    // Moving the band into the box's coordinates selects the box pixels that lie under it.
    CopyRect(m_tickerBox, band.translated(-boxPos), line, QPoint(0, 0));
    {
        QPainter p(&line);
        p.setFont(m_bodyFont);
        p.setPen(kLightGrey);
        p.drawText(line.rect(), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                   metrics.elidedText(Text(text), Qt::ElideRight, line.width()));
    }
    CopyPartClipped(line, line.rect(), band.topLeft(), clip, screen);
}

}
