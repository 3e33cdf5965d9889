#pragma once

#include <QFont>
#include <QLocale>
#include <QRect>
#include <QString>
#include <QTime>

class QImage;

namespace saver {

// The time of day on the slideshow, when the user asks for it: hours and
// minutes in the short form of the program's language, centred in a fixed
// rectangle of the view. Window thread only.
class CClockFace {
public:
    // Draws into `rect` (device pixels) with `font`, in the time form of `locale`.
    CClockFace(const QRect& rect, const QFont& font, const QLocale& locale);

    // The locale whose time form the clock uses: the user's own (LC_ALL, LC_TIME,
    // LANG) when its language is the program's language (German or English),
    // else that language's default form; German counts 24 hours.
    static QLocale ProgramLocale();

    // How the clock shows `time`.
    QString Text(const QTime& time) const;
    // Draws the clock for `time` into `screen`, changing pixels inside both the
    // clock's rectangle and `clip` only. The rectangle's background must have
    // been drawn already.
    void Draw(QImage& screen, const QRect& clip, const QTime& time) const;

    const QRect& Rect() const { return m_rect; }
    const QFont& Font() const { return m_font; }
    // The rectangle the text of `time` covers when drawn.
    QRect TextRect(const QTime& time) const;

    // Milliseconds from `now` until just past the start of the next minute,
    // when the clock's text next changes.
    static int MsToNextMinute(const QTime& now);

private:
    QRect m_rect;
    QFont m_font;
    QLocale m_locale;
};

}
