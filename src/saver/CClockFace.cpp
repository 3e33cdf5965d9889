#include "saver/CClockFace.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "app/CTranslator.h"

namespace saver {

namespace {

const QColor kClockGrey(200, 200, 204);
// Past the minute's start, so the text read then is the new one.
constexpr int kPastTheMinuteMs = 20;
constexpr int kMinuteMs = 60 * 1000;

constexpr int kAlignment = Qt::AlignCenter | Qt::TextSingleLine;

}

CClockFace::CClockFace(const QRect& rect, const QFont& font, const QLocale& locale)
    : m_rect(rect)
    , m_font(font)
    , m_locale(locale)
{
}

QLocale CClockFace::ProgramLocale()
{
    const QLocale::Language language =
        app::CTranslator::GetTextLanguage() == 1 ? QLocale::German : QLocale::English;
    // The first of these that is set names the user's time form (the C library's
    // order for times). Read each time: QLocale keeps the system locale it found
    // at start-up for the life of the process.
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const QString value = qEnvironmentVariable(variable).trimmed();
        if (value.isEmpty())
            continue;
        // "de_AT.UTF-8@euro" is the locale "de_AT".
        const QLocale user(value.section(u'.', 0, 0).section(u'@', 0, 0));
        if (user.language() == language)
            return user;
        break;
    }
    return QLocale(language);
}

QString CClockFace::Text(const QTime& time) const
{
    return m_locale.toString(time, QLocale::ShortFormat);
}

QRect CClockFace::TextRect(const QTime& time) const
{
    return QFontMetrics(m_font).boundingRect(m_rect, kAlignment, Text(time));
}

void CClockFace::Draw(QImage& screen, const QRect& clip, const QTime& time) const
{
    const QRect area = m_rect.intersected(clip);
    if (area.isEmpty())
        return;
    QPainter p(&screen);
    p.setClipRect(area);
    p.setFont(m_font);
    p.setPen(kClockGrey);
    p.drawText(m_rect, kAlignment, Text(time));
}

int CClockFace::MsToNextMinute(const QTime& now)
{
    return kMinuteMs - now.msecsSinceStartOfDay() % kMinuteMs + kPastTheMinuteMs;
}

}
