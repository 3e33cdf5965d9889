/*
 * Tests the saver's clock face: where its rectangle lies on screen, which time format it picks
 * from the language variables, and how long it waits until the next minute. UserLocale changes the
 * process environment for one case and puts it back on destruction, so each case must hold one for
 * as long as its clock is built and read. ClockTest turns the clock setting on before any test
 * builds its painter through the fixture's MakePainter. PixelsDiffering and NonBlackPixels count
 * pixels in a rectangle, so a test can show that drawing touched only the clock's area or that
 * something left the clock's area dark.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "online/CTickerContent.h"
#include "saver/CClockFace.h"
#include "SaverFixtures.h"

using saver::CClockFace;
namespace settings = app::Settings;

namespace {

// Sets the language and locale variables for one case and restores them after.
class UserLocale {
public:
    UserLocale(const char* language, const char* lang, const char* lcAll = "")
    {
        // Saves each variable in kNames order, so m_saved[i] always belongs to kNames[i]; a
        // variable that was not set is saved as nullopt.
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            m_saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
        setenv("LANGUAGE", language, 1);
        setenv("LANG", lang, 1);
        setenv("LC_ALL", lcAll, 1);
        // LC_TIME is cleared so a value left in the environment cannot change the time format a
        // case expects.
        unsetenv("LC_TIME");
    }
    ~UserLocale()
    {
        for (std::size_t i = 0; i < std::size(kNames); ++i) {
            // A variable that existed is restored to its old value; one that did not exist is
            // removed rather than left behind.
            if (m_saved[i])
                setenv(kNames[i], m_saved[i]->c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
    }

private:
    static constexpr const char* kNames[] = {"LANGUAGE", "LANG", "LC_ALL", "LC_TIME"};
    std::vector<std::optional<std::string>> m_saved;
};

class ClockTest : public testsupport::PainterFixture {
protected:
    void SetUp() override
    {
        PainterFixture::SetUp();
        // Written in SetUp, so the clock is on before any test calls MakePainter; OffMeansNoClock
        // overwrites it before building its own painter.
        app::CSettingsStore::Write(settings::bShowClock, 1);
    }
};

// Covers landscape screens from 800 x 600 up to 3840 x 2160, plus one portrait screen of 1080 x
// 1920.
const QSize kSizes[] = {{800, 600},   {1024, 768},  {1280, 1024}, {1366, 768}, {1920, 1080},
                        {2560, 1080}, {2560, 1440}, {3840, 2160}, {1080, 1920}};
// The times of the widest text in either form, and a plain one.
const QTime kWideTimes[] = {QTime(23, 58), QTime(10, 58), QTime(0, 0), QTime(15, 7)};

// Walks the rectangle from top to bottom inclusive without clipping it, so the caller must pass a
// rectangle that lies inside both images.
int PixelsDiffering(const QImage& a, const QImage& b, const QRect& rect)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

// Clips to the image first, then masks off the alpha byte, so only colour counts: a black pixel
// with any alpha counts as black.
int NonBlackPixels(const QImage& image, const QRect& rect)
{
    int count = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) != 0;
    return count;
}

}

TEST_F(ClockTest, StandsClearOfPictureTickerAndPanelsAtEverySizeInBothLanguages)
{
    for (const char* language : {"en", "de"}) {
        // Picks the German locale for "de" and the US one for "en", so each language runs with its
        // own matching locale.
        const UserLocale locale(language, language[0] == 'd' ? "de_DE.UTF-8" : "en_US.UTF-8");
        for (const QSize size : kSizes) {
            const std::string name = std::string(language) + " " + std::to_string(size.width()) + " x "
                                     + std::to_string(size.height());
            MakePainter(size);
            // The clock's rectangle depends only on the painter built for this size, so it is
            // taken once and checked against every busy area and every wide time.
            const QRect clock = painter->ClockRect();
            ASSERT_FALSE(clock.isEmpty()) << name;
            EXPECT_TRUE(painter->CanvasRect().contains(clock)) << name;
            for (const saver::LayoutRect* busy : {&layout.pictureRect, &layout.tickerRect, &layout.bottomStrip,
                                                  &layout.newsPanelRect, &layout.weatherPanelRect})
                EXPECT_FALSE(clock.intersects(busy->toQRect())) << name;
            for (const QTime time : kWideTimes)
                EXPECT_TRUE(clock.contains(painter->Clock()->TextRect(time))) << name << " " << time.toString().toStdString();
            // It stands on the plain weave: no label or line of the artwork under it.
            EXPECT_EQ(testsupport::CountBrightPixels(painter->Background(), clock, 90), 0) << name;

            // Drawing changes its rectangle only, and shows there.
            QImage screen = painter->Background().copy();
            painter->DrawClock(screen, screen.rect(), QTime(15, 7));
            // The two counts are equal only if every changed pixel lies inside the clock's
            // rectangle.
            EXPECT_EQ(PixelsDiffering(screen, painter->Background(), screen.rect()),
                      PixelsDiffering(screen, painter->Background(), clock)) << name;
            // A threshold of 150 shows that the drawn clock is brighter than the plain background
            // under it, which must stay under 90.
            EXPECT_GT(testsupport::CountBrightPixels(screen, clock, 150), 0) << name;
        }
    }
    // No size or language may have made the painter post a message.
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(ClockTest, WithFullScreenPicturesItStandsInTheStatusBandBelowEveryPicture)
{
    app::CSettingsStore::Write(settings::bCheckImagesFullscreen, 1);
    const std::string wide = folder.file("wide.jpg");
    const std::string tall = folder.file("tall.jpg");
    // Both test pictures are near white, so any part of a picture drawn over the clock's rectangle
    // shows up as non-black pixels.
    testsupport::WriteJpeg(wide, 1600, 1200, QColor(250, 250, 250));
    testsupport::WriteJpeg(tall, 900, 1600, QColor(250, 250, 250));
    for (const QSize size : kSizes) {
        const std::string name = std::to_string(size.width()) + " x " + std::to_string(size.height());
        MakePainter(size);
        const QRect clock = painter->ClockRect();
        EXPECT_TRUE(painter->CanvasRect().contains(clock)) << name;
        for (const std::string& path : {wide, tall}) {
            ASSERT_TRUE(painter->LoadPicture(path, "")) << name;
            host->screen.fill(Qt::black);
            painter->DrawPicture(host->screen, host->screen.rect(), online::CTickerContent());
            // The screen was filled with black first, so any pixel in the clock's area that is not
            // black came from the picture.
            EXPECT_EQ(NonBlackPixels(host->screen, clock), 0) << name << " " << path;
        }
        for (const QTime time : kWideTimes)
            EXPECT_TRUE(clock.contains(painter->Clock()->TextRect(time))) << name;

        // A long status line gives way to the clock, which stays.
        host->screen.fill(Qt::black);
        // The 400 "W" characters are much wider than any screen here, so the status line has to be
        // cut off.
        painter->DrawStatusText(std::string(400, 'W'));
        EXPECT_GT(testsupport::CountBrightPixels(host->screen, clock, 150), 0) << name;
        // A strip 20 pixels wide just right of the clock, at the clock's height, must stay black,
        // so the cut status text leaves a gap before the clock.
        const QRect gap(clock.right() + 1, clock.top(), 20, clock.height());
        EXPECT_EQ(NonBlackPixels(host->screen, gap), 0) << name;
    }
}

TEST_F(ClockTest, ShowsTheTimeInTheFormOfTheProgramsLanguage)
{
    struct Case {
        const char* language;
        const char* lang;
        const char* lcAll;
        const char* contains;
        bool pm; // the 12-hour form
    };
    const Case cases[] = {
        {"de", "de_AT.UTF-8", "", "15:07", false},
        {"de", "en_US.UTF-8", "", "15:07", false}, // English form, German program: German
        {"en", "en_GB.UTF-8", "", "15:07", false},
        {"en", "en_US.UTF-8", "", "3:07", true},
        {"fr", "fr_FR.UTF-8", "", "3:07", true},      // French user, English program
        {"en", "en_GB.UTF-8", "de_DE", "3:07", true}, // LC_ALL names the form, not English
    };
    for (const Case& c : cases) {
        // The environment is set before the clock face is built, so the ProgramLocale call on the
        // next line reads this case's values.
        const UserLocale locale(c.language, c.lang, c.lcAll);
        const CClockFace clock(QRect(0, 0, 100, 20), QFont(), CClockFace::ProgramLocale());
        // Seconds are given (42) but the expected texts hold only hours and minutes.
        const QString text = clock.Text(QTime(15, 7, 42));
        EXPECT_TRUE(text.contains(QLatin1String(c.contains))) << c.language << " " << c.lang << ": " << text.toStdString();
        EXPECT_EQ(text.contains(QLatin1String("PM")), c.pm) << c.language << " " << c.lang;
        // The text starts with "15" exactly when the 24-hour form is used, so a 12-hour text
        // cannot pass with a leading "15".
        EXPECT_EQ(text.startsWith(QLatin1String("15")), !c.pm) << c.language << " " << c.lang;
    }
}

TEST_F(ClockTest, WaitsUntilJustPastTheNextMinute)
{
    struct Case {
        QTime now;
        int ms;
    };
    const Case cases[] = {
        {QTime(0, 0, 0, 0), 60020},
        {QTime(12, 34, 59, 990), 30},
        {QTime(23, 59, 30, 500), 29520},
        {QTime(8, 15, 0, 1), 60019},
    };
    // Each expected value is the time left until the next full minute plus 20 ms: at 12:34:59.990,
    // 10 ms remain, giving 30; at exactly 00:00:00.000 a whole minute remains, giving 60020.
    for (const Case& c : cases)
        EXPECT_EQ(CClockFace::MsToNextMinute(c.now), c.ms) << c.now.toString("hh:mm:ss.zzz").toStdString();
}

TEST_F(ClockTest, OffMeansNoClock)
{
    app::CSettingsStore::Write(settings::bShowClock, 0);
    MakePainter({1920, 1080});
    EXPECT_FALSE(painter->ShowsClock());
    EXPECT_TRUE(painter->ClockRect().isEmpty());
    QImage screen = painter->Background().copy();
    painter->DrawClock(screen, screen.rect(), QTime(15, 7));
    // With the clock off, DrawClock leaves every pixel of the copied background as it was.
    EXPECT_EQ(PixelsDiffering(screen, painter->Background(), screen.rect()), 0);
}
