// Renders the saver's embedded pictures and its news sound into a folder:
//   artwork.jpg        background artwork of the 1600 x 1200 design canvas
//   artwork_mask.bmp   its mask, 8 bits per pixel with a grey palette: 255 in the
//                      inner picture box, 0 elsewhere
//   panel_strip.jpg    strip under the news and weather panels, 1600 x 258
//   ticker_lit.jpg     the ticker box in its active look, 410 x 101
//   news.wav           the news chime, 22,050 Hz, stereo, 16 bits
//   icon.png           the application icon, 256 x 256
//   icon_*.png         the configuration dialog's button icons, 32 x 32 (shown at 16)
// The geometry below is the saver's design canvas; the saver scales it to the screen.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

namespace {

// The design canvas every coordinate below refers to; the saver scales it to the screen.
constexpr int kCanvasWidth = 1600;
constexpr int kCanvasHeight = 1200;
// A QRect made from two points includes both, so the trailing comments give the exclusive corners.
// Inner box: 1142 - 57 + 1 = 1086 wide, 748 high.
const QRect kPictureInnerRect(QPoint(57, 51), QPoint(1142, 798)); // (57,51)-(1143,799)
// 1599 - 1190 + 1 = 410 wide and 101 high, the size of ticker_lit.jpg.
const QRect kTickerRect(QPoint(1190, 747), QPoint(1599, 847));    // (1190,747)-(1600,848)
// The status text area inside the ticker box, 353 x 29; DrawTickerBox moves it into the box's own
// coordinates.
const QRect kStatusRect(QPoint(1213, 763), QPoint(1565, 791));    // (1213,763)-(1566,792)
// The strip's top in the artwork; Strip also renders it alone, 1600 x 258.
constexpr int kStripTop = 943;
constexpr int kStripHeight = 258;
// x of the divider between the news panel (left) and the weather panel.
constexpr int kNewsPanelWidth = 890;
// x positions of the activity animation, relative to the ticker box's left edge.
constexpr int kActivitySteps[] = {0, 60, 88, 116, 145, 174, 205, 241, 286, 343, 410};

// kRed marks accents in the unlit look; kRedBright is used for the lit ticker and the icon glyphs.
const QColor kRed(214, 20, 28);
const QColor kRedBright(255, 46, 46);
const QColor kGraphiteLight(58, 62, 70);
const QColor kTextGrey(154, 160, 168);

// A carbon-fibre twill: 2 x 2 weave of cells whose fibres run alternately across
// and along, each cell shaded like a rounded tow.
QImage Carbon(int width, int height, int base, int contrast)
{
    // Pixels are 8 x 8 cells. u and v give each pixel's centre within its cell, from 0 to 1: x = 3
    // gives 3.5 / 8 = 0.4375.
    QImage image(width, height, QImage::Format_RGB32);
    constexpr int cell = 8;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int cx = x / cell;
            const int cy = y / cell;
            const double u = ((x % cell) + 0.5) / cell;
            const double v = ((y % cell) + 0.5) / cell;
            // (cx + cy) mod 4 below 2 marks a cell "across". Along a row the pattern goes across,
            // across, along, along and shifts by one cell per row, which makes the diagonal twill.
            const bool across = ((cx + cy) & 3) < 2;
            const double t = across ? v : u;
            const double along = across ? u : v;
            // sin(pi t) is 1 in the middle of a tow and near 0 at its edges, across the fibres;
            // the factor along the fibres varies it only between 0.8 and 1.0.
            double shade = std::sin(std::numbers::pi * t) * (0.8 + 0.2 * std::sin(std::numbers::pi * along));
            // Example: base 18, contrast 16 at a peak of an across cell gives 18 + 16 + 2 = 36,
            // written as (36, 37, 40), a slight blue cast. qRgb keeps only each channel's low 8
            // bits, so base + contrast + 6 must stay within 255; the largest use here, 22 and 20,
            // reaches 50.
            const int lum = base + static_cast<int>(contrast * shade) + (across ? 2 : 0);
            row[x] = qRgb(lum, lum + 1, lum + 4);
        }
    }
    return image;
}

QFont Font(const char* family, double pixelSize, int weight, bool italic = false, double spacing = 0)
{
    QFont font(family);
    // Pixel size is truncated to an integer; turning off hinting keeps glyph shapes the same at
    // any scale, and letter spacing is set only when asked for.
    font.setPixelSize(static_cast<int>(pixelSize));
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    if (spacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

// A soft shadow: nested translucent outlines around `rect`.
void SoftShadow(QPainter& p, const QRectF& rect, int spread, int alpha, QPointF offset)
{
    // save/restore returns pen and brush to the caller's state.
    p.save();
    p.setPen(Qt::NoPen);
    for (int i = spread; i > 0; --i) {
        // Alpha grows from the outermost ring inwards and is divided by spread² / 2 + 1. Example:
        // spread 10 and alpha 60 give 60 / 51, about 1, for the outer ring and 600 / 51, about 11,
        // for the inner one; the rings overlap, so the middle builds up.
        QColor c(0, 0, 0, alpha * (spread - i + 1) / (spread * spread / 2 + 1));
        p.setBrush(c);
        p.drawRoundedRect(rect.adjusted(-i, -i, i, i).translated(offset), i, i);
    }
    p.restore();
}

void DrawHeader(QPainter& p)
{
    // The header band sits at the top of the right column, cut at a slant like a
    // timing-screen banner.
    QPainterPath band;
    // The left edge slants from x 1206 at the top to 1176 at the bottom.
    band.moveTo(1206, 45);
    band.lineTo(1600, 45);
    band.lineTo(1600, 178);
    band.lineTo(1176, 178);
    band.closeSubpath();
    QLinearGradient fill(0, 45, 0, 178);
    fill.setColorAt(0, QColor(40, 43, 50));
    fill.setColorAt(1, QColor(22, 24, 28));
    // Drawn before the band so the band covers the shadow's middle and only the soft edges show.
    SoftShadow(p, QRectF(1190, 45, 410, 133), 10, 60, QPointF(0, 6));
    p.fillPath(band, fill);

    // A 5-pixel red strip along the top edge of the band, following its slant.
    QPainterPath topLine;
    topLine.moveTo(1206, 45);
    topLine.lineTo(1600, 45);
    topLine.lineTo(1600, 50);
    topLine.lineTo(1205, 50);
    topLine.closeSubpath();
    p.fillPath(topLine, kRed);

    p.setPen(QColor(255, 255, 255, 18));
    p.drawLine(QPointF(1206, 51.5), QPointF(1600, 51.5));
    p.setPen(QColor(0, 0, 0, 120));
    p.drawLine(QPointF(1176, 178.5), QPointF(1600, 178.5));

    // Three slanted red bars: the speed mark in front of the name.
    p.setPen(Qt::NoPen);
    // Bars start 13 pixels apart at x 1214, 1227 and 1240, each leaning left as it goes down, at
    // alpha 255, 185 and 115.
    for (int i = 0; i < 3; ++i) {
        QPainterPath bar;
        const double x = 1214 + i * 13;
        bar.moveTo(x + 14, 78);
        bar.lineTo(x + 22, 78);
        bar.lineTo(x + 8, 124);
        bar.lineTo(x, 124);
        bar.closeSubpath();
        QColor c = kRed;
        c.setAlpha(255 - i * 70);
        p.fillPath(bar, c);
    }

    p.setFont(Font("Liberation Sans", 60, 700, true, 1.5));
    // The dark copy, offset by (2, 3), is drawn first so the white name lies on top of it.
    p.setPen(QColor(0, 0, 0, 160));
    p.drawText(QPointF(1266 + 2, 124 + 3), "ZANDORO");
    p.setPen(Qt::white);
    p.drawText(QPointF(1266, 124), "ZANDORO");

    p.setFont(Font("DejaVu Sans", 13, 700, false, 4.2));
    p.setPen(kTextGrey);
    p.drawText(QPointF(1268, 156), "MOTORSPORT NEWS");
}

// A circuit outline in the right column: thin graphite lines with a red sector and
// the start line, quiet enough to stay in the background.
void DrawCircuit(QPainter& p)
{
    QPainterPath track;
    track.moveTo(1262, 612);
    track.cubicTo(1226, 612, 1220, 574, 1236, 546);
    track.cubicTo(1262, 500, 1250, 456, 1268, 404);
    track.cubicTo(1284, 356, 1330, 330, 1366, 300);
    track.cubicTo(1396, 274, 1440, 262, 1478, 282);
    track.cubicTo(1520, 304, 1506, 350, 1470, 362);
    track.cubicTo(1430, 376, 1412, 410, 1436, 438);
    track.cubicTo(1462, 468, 1540, 452, 1556, 500);
    track.cubicTo(1572, 548, 1544, 590, 1500, 600);
    // The last curve ends at the start point, so the outline closes with no visible gap.
    track.cubicTo(1430, 616, 1330, 612, 1262, 612);

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 0, 140), 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Drawn three times: a wide dark shadow 3 pixels down, then a 6-pixel grey track, then a
    // 2-pixel dark centre line that leaves grey edges on both sides.
    p.drawPath(track.translated(0, 3));
    p.setPen(QPen(QColor(66, 71, 80), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(track);
    p.setPen(QPen(QColor(28, 30, 34), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(track);

    // The red sector: the run from the hairpin down the back straight.
    QPainterPath sector;
    // Repeats two of the track's curves point for point, so the red lies exactly on the outline.
    sector.moveTo(1436, 438);
    sector.cubicTo(1462, 468, 1540, 452, 1556, 500);
    sector.cubicTo(1572, 548, 1544, 590, 1500, 600);
    p.setPen(QPen(kRed, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(sector);

    // Start line: a small chequer across the main straight.
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 2; ++col) {
            const QColor c = ((row + col) & 1) ? QColor(20, 20, 22) : QColor(230, 232, 235);
            p.fillRect(QRectF(1380 + col * 4, 605 + row * 3.5, 4, 3.5), c);
        }
    }
    p.setPen(kTextGrey);
    p.setFont(Font("DejaVu Sans", 11, 700, false, 3.0));
    p.drawText(QPointF(1236, 662), "LIVE  \u00B7  PICTURES  \u00B7  NEWS  \u00B7  WEATHER");
    p.setPen(QColor(70, 75, 84));
    p.drawLine(QPointF(1236, 676.5), QPointF(1574, 676.5));
    p.restore();
}

void DrawPictureFrame(QPainter& p)
{
    // The bezel reaches 9 pixels past the inner box on the left (48 against 57); its shadow falls
    // 4 right and 10 down.
    const QRectF outer(QPointF(48, 43), QPointF(1151, 806));
    SoftShadow(p, outer, 18, 70, QPointF(4, 10));

    QLinearGradient bezel(0, outer.top(), 0, outer.bottom());
    bezel.setColorAt(0, QColor(64, 68, 76));
    bezel.setColorAt(0.5, QColor(38, 41, 47));
    bezel.setColorAt(1, QColor(24, 26, 30));
    p.fillRect(outer, bezel);
    p.setPen(QColor(255, 255, 255, 40));
    p.drawLine(QPointF(outer.left() + 0.5, outer.top() + 0.5), QPointF(outer.right() - 0.5, outer.top() + 0.5));
    p.setPen(QColor(0, 0, 0, 200));
    // The half-pixel adjustment puts the 1-pixel line on whole pixel rows just outside the inner
    // box.
    p.drawRect(QRectF(kPictureInnerRect).adjusted(-1.5, -1.5, 0.5, 0.5));

    // The inner box shows where no picture covers it: near black, with the name
    // as a faint watermark so an empty folder still looks intended.
    QImage inner = Carbon(kPictureInnerRect.width(), kPictureInnerRect.height(), 10, 7);
    p.drawImage(kPictureInnerRect.topLeft(), inner);
    // The radius, 620, about half the box's diagonal, darkens the corners up to alpha 150.
    QRadialGradient glow(kPictureInnerRect.center(), 620);
    glow.setColorAt(0, QColor(0, 0, 0, 0));
    glow.setColorAt(1, QColor(0, 0, 0, 150));
    p.fillRect(kPictureInnerRect, glow);
    p.setFont(Font("Liberation Sans", 120, 700, true, 6));
    p.setPen(QColor(255, 255, 255, 14));
    p.drawText(kPictureInnerRect, Qt::AlignCenter, "ZANDORO");

    // Red corner brackets, top left and bottom right.
    p.setPen(Qt::NoPen);
    // Two L-shaped brackets of 4-pixel bars, 150 long and 110 tall, just outside the bezel's top
    // left and bottom right.
    p.fillRect(QRectF(40, 35, 150, 4), kRed);
    p.fillRect(QRectF(40, 35, 4, 110), kRed);
    p.fillRect(QRectF(1159 - 150, 810, 150, 4), kRed);
    p.fillRect(QRectF(1155, 814 - 110, 4, 110), kRed);
}

void DrawLed(QPainter& p, const QRectF& rect, QColor colour, bool lit)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (lit) {
        // Six halo rings, from alpha 14 on the outermost (i = 6) to 44 on the innermost, then a
        // face shaded light to dark and a white highlight over its top 30 percent.
        for (int i = 6; i > 0; --i) {
            QColor halo = colour;
            halo.setAlpha(14 + (6 - i) * 6);
            p.setPen(Qt::NoPen);
            p.setBrush(halo);
            p.drawRoundedRect(rect.adjusted(-i, -i, i, i), 3 + i, 3 + i);
        }
        QLinearGradient face(0, rect.top(), 0, rect.bottom());
        face.setColorAt(0, colour.lighter(160));
        face.setColorAt(0.45, colour);
        face.setColorAt(1, colour.darker(140));
        p.setBrush(face);
        p.setPen(QPen(colour.lighter(130), 1));
        p.drawRoundedRect(rect, 3, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 90));
        p.drawRoundedRect(QRectF(rect.left() + 3, rect.top() + 2, rect.width() - 6, rect.height() * 0.3), 2, 2);
    } else {
        QColor dim = colour;
        // The unlit LED keeps the hue, takes two thirds of the saturation and a fixed value of 52,
        // so every colour looks equally dark.
        dim.setHsv(colour.hue(), colour.saturation() * 2 / 3, 52);
        QLinearGradient face(0, rect.top(), 0, rect.bottom());
        face.setColorAt(0, dim.lighter(125));
        face.setColorAt(1, dim.darker(150));
        p.setBrush(face);
        p.setPen(QPen(QColor(0, 0, 0, 200), 1));
        p.drawRoundedRect(rect, 3, 3);
    }
    p.restore();
}

// The ticker box at `origin`: a tab against the right screen edge with the status
// window in its upper half and a rev-light bar in its lower half. The lit look
// is what the activity animation sweeps in from the left.
void DrawTickerBox(QPainter& p, QPoint origin, bool lit)
{
    p.save();
    p.translate(origin);
    const int w = kTickerRect.width();
    const int h = kTickerRect.height();

    // The box's outline with its top-left corner cut off 14 pixels each way; the rest is
    // rectangular.
    QPainterPath body;
    body.moveTo(14, 0);
    body.lineTo(w, 0);
    body.lineTo(w, h);
    body.lineTo(0, h);
    body.lineTo(0, 14);
    body.closeSubpath();
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, lit ? QColor(52, 56, 64) : QColor(44, 47, 54));
    fill.setColorAt(1, lit ? QColor(24, 26, 30) : QColor(20, 22, 25));
    p.fillPath(body, fill);
    p.setPen(QColor(255, 255, 255, 36));
    p.drawLine(QPointF(14, 0.5), QPointF(w, 0.5));
    // The red stripe on the left edge, below the cut corner, is brighter in the lit look.
    p.fillRect(QRectF(0, 14, 4, h - 14), lit ? kRedBright : kRed);

    // The status rectangle in box coordinates: (1213 - 1190, 763 - 747) = (23, 16).
    const QRect status = kStatusRect.translated(-kTickerRect.topLeft());
    // The glass reaches 5 pixels past the status area on either side and 4 above and below.
    const QRectF window = QRectF(status).adjusted(-5, -4, 5, 4);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(lit ? QColor(150, 30, 34) : QColor(62, 66, 74), 1));
    QLinearGradient glass(0, window.top(), 0, window.bottom());
    glass.setColorAt(0, lit ? QColor(26, 18, 20) : QColor(16, 17, 20));
    glass.setColorAt(1, QColor(8, 8, 10));
    p.setBrush(glass);
    p.drawRoundedRect(window, 3, 3);
    p.setRenderHint(QPainter::Antialiasing, false);

    // Ten lights, one per step of the sweep: green, then amber, then red.
    const QColor green(40, 210, 80);
    const QColor amber(255, 176, 0);
    const QColor red(255, 36, 36);
    for (int i = 0; i < 10; ++i) {
        // Each LED fills the span between two steps, with 4-pixel gaps and 10 at the two ends.
        // Example: i = 0 runs from 10 to 56, 46 wide. i + 1 reaches index 10, the eleventh and
        // last step.
        const double left = kActivitySteps[i] + (i == 0 ? 10 : 4);
        const double right = kActivitySteps[i + 1] - (i == 9 ? 10 : 4);
        // LEDs 0 to 3 are green, 4 to 6 amber, 7 to 9 red.
        const QColor colour = i < 4 ? green : (i < 7 ? amber : red);
        DrawLed(p, QRectF(left, 64, right - left, 22), colour, lit);
    }
    p.restore();
}

void DrawStrip(QPainter& p, QPoint origin)
{
    p.save();
    p.translate(origin);
    const int w = kCanvasWidth;
    const int h = kStripHeight;
    // The carbon covers the whole strip, so no fill is needed first; the gradient over it darkens
    // downwards.
    p.drawImage(0, 0, Carbon(w, h, 13, 9));
    QLinearGradient shade(0, 0, 0, h);
    shade.setColorAt(0, QColor(40, 43, 50, 200));
    shade.setColorAt(0.35, QColor(20, 22, 26, 215));
    shade.setColorAt(1, QColor(8, 9, 11, 235));
    p.fillRect(QRect(0, 0, w, h), shade);

    p.fillRect(QRectF(0, 0, w, 2), kGraphiteLight);
    // A red wedge, 330 wide on top and 322 below, over the strip's top edge at the left.
    QPainterPath accent;
    accent.moveTo(0, 0);
    accent.lineTo(330, 0);
    accent.lineTo(322, 5);
    accent.lineTo(0, 5);
    accent.closeSubpath();
    p.fillPath(accent, kRed);
    p.setPen(QColor(255, 255, 255, 22));
    p.drawLine(QPointF(0, 6.5), QPointF(w, 6.5));

    // Divider between the news and the weather panel.
    QLinearGradient divider(0, 16, 0, h - 16);
    divider.setColorAt(0, QColor(80, 85, 94, 0));
    divider.setColorAt(0.5, QColor(80, 85, 94, 255));
    divider.setColorAt(1, QColor(80, 85, 94, 0));
    // A black 1-pixel line beside a gradient line that fades out at both ends gives the divider an
    // engraved look.
    p.fillRect(QRectF(kNewsPanelWidth - 1, 16, 1, h - 32), QColor(0, 0, 0, 160));
    p.fillRect(QRectF(kNewsPanelWidth, 16, 1, h - 32), divider);

    p.setFont(Font("DejaVu Sans", 12, 700, false, 3.5));
    p.fillRect(QRectF(70, 24, 4, 14), kRed);
    p.setPen(QColor(232, 60, 62));
    p.drawText(QPointF(82, 37), "NEWSFLASH");
    p.fillRect(QRectF(kNewsPanelWidth + 45, 24, 4, 14), kTextGrey);
    p.setPen(kTextGrey);
    p.drawText(QPointF(kNewsPanelWidth + 57, 37), "WEATHER");
    p.restore();
}

QImage Artwork()
{
    // Later draws cover earlier ones: carbon, vignette, sheen, header, circuit, picture frame,
    // ticker shadow and unlit ticker, then the strip.
    QImage image = Carbon(kCanvasWidth, kCanvasHeight, 18, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Vignette and a faint diagonal sheen, like light on a lacquered panel.
    QRadialGradient vignette(QPointF(700, 460), 1150);
    vignette.setColorAt(0, QColor(0, 0, 0, 0));
    vignette.setColorAt(0.6, QColor(0, 0, 0, 70));
    vignette.setColorAt(1, QColor(0, 0, 0, 190));
    p.fillRect(image.rect(), vignette);
    QLinearGradient sheen(QPointF(1600, 0), QPointF(600, 1000));
    sheen.setColorAt(0, QColor(255, 255, 255, 22));
    sheen.setColorAt(0.5, QColor(255, 255, 255, 0));
    p.fillRect(image.rect(), sheen);

    DrawHeader(p);
    DrawCircuit(p);
    DrawPictureFrame(p);
    SoftShadow(p, QRectF(kTickerRect), 10, 70, QPointF(0, 5));
    DrawTickerBox(p, kTickerRect.topLeft(), false);
    DrawStrip(p, QPoint(0, kStripTop));
    return image;
}

QImage Strip()
{
    // Not filled, since DrawStrip's carbon covers every pixel of it.
    QImage image(kCanvasWidth, kStripHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    DrawStrip(p, QPoint(0, 0));
    return image;
}

QImage TickerLit(const QImage& artwork)
{
    // Start from the artwork under the box so the chamfered corner blends in.
    QImage image = artwork.copy(kTickerRect);
    QPainter p(&image);
    DrawTickerBox(p, QPoint(0, 0), true);
    return image;
}

QImage Icon()
{
    constexpr int size = 256;
    // Starts transparent so everything outside the clipped rounded tile stays transparent in the
    // PNG.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    // The tile is inset 8 pixels with corner radius 44; the clip keeps the carbon, shade, band and
    // letter inside it.
    tile.addRoundedRect(QRectF(8, 8, size - 16, size - 16), 44, 44);
    p.setClipPath(tile);
    p.drawImage(0, 0, Carbon(size, size, 22, 20));
    QLinearGradient shade(0, 0, 0, size);
    shade.setColorAt(0, QColor(255, 255, 255, 30));
    shade.setColorAt(1, QColor(0, 0, 0, 120));
    p.fillRect(image.rect(), shade);

    QPainterPath band;
    band.moveTo(0, 196);
    band.lineTo(size, 116);
    band.lineTo(size, 150);
    band.lineTo(0, 230);
    band.closeSubpath();
    p.fillPath(band, kRed);

    p.setFont(Font("Liberation Sans", 200, 900, true));
    const QRectF box(0, 4, size, size);
    p.setPen(QColor(0, 0, 0, 150));
    // The dark copy of the Z is offset by (4, 6) and drawn first, under the white one.
    p.drawText(box.translated(4, 6), Qt::AlignCenter, "Z");
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, "Z");
    // Clipping is turned off before the outline is stroked, so the clip does not cut away the
    // outer half of the line.
    p.setClipping(false);
    p.setPen(QPen(QColor(255, 255, 255, 40), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tile);
    return image;
}

// The button icons: a white glyph with a red accent on a small graphite tile, the
// application icon's look at toolbar size. Drawn on a 32-pixel grid.
enum class Glyph { Download, Web, Preview, Settings, Wallpaper };

void DrawGlyph(QPainter& p, Glyph glyph)
{
    const QPen white(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QPen red(kRedBright, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::Download: {
        p.setPen(white);
        p.drawLine(QPointF(16, 6), QPointF(16, 19));
        QPainterPath head;
        head.moveTo(9.5, 13.5);
        head.lineTo(16, 20);
        head.lineTo(22.5, 13.5);
        p.drawPath(head);
        p.setPen(red);
        p.drawPolyline(QPolygonF({QPointF(7, 21), QPointF(7, 25.5), QPointF(25, 25.5), QPointF(25, 21)}));
        break;
    }
    case Glyph::Web: {
        p.setPen(QPen(Qt::white, 2.2));
        p.drawEllipse(QPointF(16, 16), 10, 10);
        p.drawEllipse(QPointF(16, 16), 4.5, 10);
        p.drawLine(QPointF(6, 16), QPointF(26, 16));
        p.setPen(QPen(kRedBright, 2.2));
        p.drawLine(QPointF(8, 11), QPointF(24, 11));
        p.drawLine(QPointF(8, 21), QPointF(24, 21));
        break;
    }
    case Glyph::Preview: {
        p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
        p.drawRoundedRect(QRectF(5, 6.5, 22, 15), 2, 2);
        p.drawLine(QPointF(11, 26), QPointF(21, 26));
        p.setPen(Qt::NoPen);
        p.setBrush(kRedBright);
        p.drawPolygon(QPolygonF({QPointF(13.5, 10), QPointF(20.5, 14), QPointF(13.5, 18)}));
        break;
    }
    case Glyph::Settings: {
        QPainterPath gear;
        constexpr int teeth = 8;
        // 32 points, pi/16 apart and starting half a step back, with radii 11, 11, 8, 8 repeating:
        // each group of four makes one tooth, which gives 8 teeth.
        for (int i = 0; i < teeth * 4; ++i) {
            const double angle = (i - 0.5) * std::numbers::pi / (teeth * 2);
            const double radius = (i % 4) < 2 ? 11.0 : 8.0;
            const QPointF point(16 + radius * std::cos(angle), 16 + radius * std::sin(angle));
            if (i == 0)
                gear.moveTo(point);
            else
                gear.lineTo(point);
        }
        gear.closeSubpath();
        // With the odd-even fill rule the inner circle becomes a hole; the red dot drawn after it
        // sits in that hole.
        gear.addEllipse(QPointF(16, 16), 3.5, 3.5);
        gear.setFillRule(Qt::OddEvenFill);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(gear);
        p.setBrush(kRedBright);
        p.drawEllipse(QPointF(16, 16), 2, 2);
        break;
    }
    case Glyph::Wallpaper: {
        p.setPen(QPen(Qt::white, 2.2));
        p.drawRect(QRectF(5.5, 7.5, 21, 17));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(7, 23), QPointF(13, 14), QPointF(17, 19), QPointF(20, 16), QPointF(25, 23)}));
        p.setBrush(kRedBright);
        p.drawEllipse(QPointF(21, 12), 2.5, 2.5);
        break;
    }
    }
}

QImage ButtonIcon(Glyph glyph)
{
    constexpr int size = 32;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Each icon starts with the same rounded graphite tile, inset 1 pixel with radius 6; the glyph
    // is drawn over it.
    QLinearGradient tile(0, 0, 0, size);
    tile.setColorAt(0, QColor(66, 70, 80));
    tile.setColorAt(1, QColor(24, 26, 30));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), 6, 6);
    DrawGlyph(p, glyph);
    return image;
}

void PutLe16(QByteArray& out, std::uint16_t value)
{
    // Low byte first: 0x1234 is written as 0x34, then 0x12.
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>(value >> 8));
}

void PutLe32(QByteArray& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// BMP file with BITMAPINFOHEADER, 8 bits per pixel, a 256-entry grey palette
// (index i is grey i), rows bottom-up. 1600 is a multiple of 4: no row padding.
QByteArray MaskBmp()
{
    const std::uint32_t rowBytes = kCanvasWidth;
    const std::uint32_t pixelBytes = rowBytes * kCanvasHeight;
    // 14-byte file header, 40-byte info header and 256 four-byte palette entries: pixels start at
    // byte 1078, and the file is 1078 + 1,920,000 bytes.
    const std::uint32_t offset = 14 + 40 + 256 * 4;
    QByteArray out;
    out.append("BM");
    PutLe32(out, offset + pixelBytes);
    PutLe32(out, 0);
    PutLe32(out, offset);
    PutLe32(out, 40);
    PutLe32(out, kCanvasWidth);
    PutLe32(out, kCanvasHeight);
    // One plane, 8 bits, no compression, the pixel byte count, 2835 pixels per metre both ways,
    // and all 256 palette colours used.
    PutLe16(out, 1);
    PutLe16(out, 8);
    PutLe32(out, 0);
    PutLe32(out, pixelBytes);
    PutLe32(out, 2835);
    PutLe32(out, 2835);
    PutLe32(out, 256);
    PutLe32(out, 0);
    // Palette entries are blue, green, red and a zero byte; all three equal i, so index i is grey
    // i.
    for (int i = 0; i < 256; ++i) {
        out.append(static_cast<char>(i));
        out.append(static_cast<char>(i));
        out.append(static_cast<char>(i));
        out.append('\0');
    }
    // BMP stores rows bottom-up, so the first row written is y = 1199. contains is inclusive,
    // giving a 1086 x 748 block of 255.
    for (int y = kCanvasHeight - 1; y >= 0; --y) {
        for (int x = 0; x < kCanvasWidth; ++x)
            out.append(kPictureInnerRect.contains(x, y) ? '\xFF' : '\0');
    }
    return out;
}

// The news chime: two bell-like notes a fifth apart, panned apart, 0.7 s.
QByteArray NewsWav()
{
    constexpr int rate = 22050;
    // 22050 * 7 / 10 = 15435 frames.
    constexpr int frames = rate * 7 / 10;
    struct Note { double start, frequency, left, right; };
    // The notes start at 0 and 0.13 s; 1318.5 / 880 is about 1.498, close to a fifth. The first
    // leans left, the second right.
    const Note notes[] = {{0.0, 880.0, 1.0, 0.65}, {0.13, 1318.5, 0.65, 1.0}};
    std::vector<double> left(frames), right(frames);
    double peak = 0;
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        for (const Note& note : notes) {
            const double local = t - note.start;
            if (local < 0)
                continue;
            // A 4 ms linear attack, then decay with a 0.16 s time constant; the second harmonic
            // dies within about 0.05 s and the slightly sharp third within 0.03 s, for a bell-like
            // start.
            const double attack = std::min(1.0, local / 0.004);
            const double envelope = attack * std::exp(-local / 0.16);
            const double w = 2 * std::numbers::pi * note.frequency * local;
            const double tone = std::sin(w) + 0.32 * std::sin(2 * w) * std::exp(-local / 0.05)
                + 0.12 * std::sin(3.01 * w) * std::exp(-local / 0.03);
            left[i] += envelope * tone * note.left;
            right[i] += envelope * tone * note.right;
        }
        // A linear fade over the last 30 ms (661.5 frames) ends the sound near zero; the last
        // frame is scaled by 1 / 661.5.
        const double fadeOut = std::min(1.0, static_cast<double>(frames - i) / (rate * 0.03));
        left[i] *= fadeOut;
        right[i] *= fadeOut;
        peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
    }
    // Scales the loudest sample to 0.55 × 32767, about 18022; all-silent input gives a gain of 0
    // rather than a division by zero.
    const double gain = peak > 0 ? 0.55 * 32767 / peak : 0;

    // Two channels of two bytes each: 4 bytes per frame.
    const std::uint32_t dataBytes = frames * 4;
    QByteArray out;
    out.append("RIFF");
    // The RIFF size counts everything after its own field: "WAVE" (4), the fmt chunk (8 + 16) and
    // the data header (8), that is 36, plus the data.
    PutLe32(out, 36 + dataBytes);
    out.append("WAVEfmt ");
    PutLe32(out, 16);
    // PCM format 1, two channels, the rate, rate × 4 = 88200 bytes per second, 4-byte frames and
    // 16 bits per sample.
    PutLe16(out, 1);
    PutLe16(out, 2);
    PutLe32(out, rate);
    PutLe32(out, rate * 4);
    PutLe16(out, 4);
    PutLe16(out, 16);
    out.append("data");
    PutLe32(out, dataBytes);
    for (int i = 0; i < frames; ++i) {
        // Rounded to int16 first, then reinterpreted as uint16, so negative samples keep their
        // two's-complement bits when written little-endian.
        PutLe16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(left[i] * gain))));
        PutLe16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(right[i] * gain))));
    }
    return out;
}

// The picture on top of the download window (233 x 101 dialog units, about
// 350 x 152 pixels): the artwork's header corner, where the banner and the
// circuit meet. The window shows only its left 213 units, so the banner ends
// short of the right edge.
QImage DownloadArtwork(const QImage& artwork)
{
    // The dark fill is the header band's bottom colour and shows in the rightmost 40 columns,
    // which the scaled artwork does not cover.
    QImage picture(350, 152, QImage::Format_RGB32);
    picture.fill(QColor(22, 24, 28));
    QPainter p(&picture);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Takes the canvas's top-right 1120 x 549 (x 480 to 1599) into 310 x 152; 1120 / 310 and 549 /
    // 152 are both about 3.61, so it is not distorted.
    p.drawImage(QRect(0, 0, 310, 152), artwork.copy(QRect(1600 - 1120, 0, 1120, 549)));
    return picture;
}

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // False when the file cannot be opened or fewer bytes than given are written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool Save(const QImage& image, const QString& path, const char* format, int quality)
{
    // Quality -1 leaves the format's default, as used for PNG; a failure prints the path and
    // returns false.
    if (image.save(path, format, quality))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

}

int main(int argc, char** argv)
{
    // The application object is created before any painting, which the text drawing with QFont
    // needs.
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: zandoro-resgen OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QImage artwork = Artwork();
    // Converting to RGB888 drops the alpha channel before JPEG encoding.
    bool ok = Save(artwork.convertToFormat(QImage::Format_RGB888), out.filePath("artwork.jpg"), "JPG", 92);
    // Save comes before "&& ok", so every file is still attempted after one fails; putting ok
    // first would skip the rest.
    ok = Save(Strip().convertToFormat(QImage::Format_RGB888), out.filePath("panel_strip.jpg"), "JPG", 92) && ok;
    ok = Save(TickerLit(artwork).convertToFormat(QImage::Format_RGB888), out.filePath("ticker_lit.jpg"), "JPG", 95) && ok;
    ok = Save(Icon(), out.filePath("icon.png"), "PNG", -1) && ok;
    ok = Save(DownloadArtwork(artwork).convertToFormat(QImage::Format_RGB888), out.filePath("download_artwork.jpg"), "JPG",
              92) && ok;
    const struct { Glyph glyph; const char* file; } icons[] = {
        {Glyph::Download, "icon_download.png"}, {Glyph::Web, "icon_web.png"}, {Glyph::Preview, "icon_preview.png"},
        {Glyph::Settings, "icon_settings.png"}, {Glyph::Wallpaper, "icon_wallpaper.png"},
    };
    for (const auto& icon : icons)
        ok = Save(ButtonIcon(icon.glyph), out.filePath(icon.file), "PNG", -1) && ok;
    ok = WriteBytes(out.filePath("artwork_mask.bmp"), MaskBmp()) && ok;
    ok = WriteBytes(out.filePath("news.wav"), NewsWav()) && ok;
    // 1 if any file could not be written, 0 if all were; wrong usage gave 2 above.
    return ok ? 0 : 1;
}
