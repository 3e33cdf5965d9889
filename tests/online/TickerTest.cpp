/*
 * Drives CTicker through a RecordingHost that logs fetch requests, sounds and change notices, so
 * each test can check when the ticker goes online, what it parses and caches, and what it shows
 * when a fetch fails. All tests share the settings store. SetUp points the content server setting
 * at a test address and deletes the cache file. TearDown resets the stamp, bShowTicker, the
 * German-news flag and LANGUAGE. A ticker's usual order is Start, which may ask the host to fetch
 * the news address, then OnFetchComplete with that address and the result text. The last test runs
 * this whole path against a local content server.
 */
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FetchWaiter.h"
#include "app/CSettingsStore.h"
#include "app/SettingsTable.h"
#include "online/CHttpFetcher.h"
#include "online/CTicker.h"
#include "online/ServerAddresses.h"
#include "support/ContentServer.h"
#include "support/TempDir.h"
#include "util/ByteScrambler.h"
#include "util/TimeStamp.h"
#include "util/XML2_Exception.h"

using app::CSettingsStore;
using online::CTicker;
namespace Settings = app::Settings;

namespace {

// Three items and two weather stations. The first item pads DATE, HTM1 and URL1 with spaces. The
// second item repeats HTM1. The second station, with id X, has no readings, and the tests expect
// only the first station to be read.
const char* const kThreeItems =
    "<FEED><INFORMER>"
    "<N><DATE> 1.1. </DATE><HTM1> First </HTM1><HTM2>one</HTM2><URL1> http://a/1 </URL1><JPG1B>x</JPG1B></N>"
    "<N><HTM1>Second</HTM1><HTM1>Second, later</HTM1><URL1>http://a/2</URL1></N>"
    "<N><HTM1>Third</HTM1><URL1>http://a/3</URL1></N>"
    "</INFORMER>"
    "<WEATHER><S id=\"EDDN\">Park<TIME>14:00</TIME><TEMP>8 C</TEMP><ALTI>1018</ALTI></S><S id=\"X\">ignored</S></WEATHER>"
    "</FEED>";

// Plays the ticker's host. StartFeedFetch records each requested address and answers with
// startSucceeds, and the other callbacks only count their calls.
class RecordingHost : public online::ITickerHost {
public:
    bool StartFeedFetch(const std::string& url) override
    {
        fetches.push_back(url);
        return startSucceeds;
    }
    void PlayFeedSound() override { ++sounds; }
    void FeedChanged() override { ++feedChanges; }
    void StatusTextChanged() override { ++statusChanges; }

    bool startSucceeds = true;
    std::vector<std::string> fetches;
    int sounds = 0;
    int feedChanges = 0;
    int statusChanges = 0;
};

class TickerTest : public testing::Test {
protected:
    void SetUp() override
    {
        CSettingsStore::Write(Settings::strContentServer, "http://news.test/");
        std::remove(CTicker::CacheFilePath().c_str());
    }
    void TearDown() override
    {
        CSettingsStore::Write(Settings::TickerLastUpdate, app::kLongAgo);
        CSettingsStore::Write(Settings::bShowTicker, 0);
        CSettingsStore::Write(Settings::bCheckShowGermanNews, 0);
        setenv("LANGUAGE", "en", 1);
    }
    // Writes a last-update stamp in FormatTimeStamp's form that lies the given minutes before now;
    // for example, 10 gives a stamp 600 seconds old.
    static void StampMinutesAgo(int minutes)
    {
        CSettingsStore::Write(Settings::TickerLastUpdate,
                              util::FormatTimeStamp(util::LocalNowExact() - minutes * 60.0));
    }
    // Calls NextItem ItemCount times, so it returns each headline once, starting wherever the
    // ticker's turn stands, and it moves that turn on as it goes.
    std::vector<std::string> Headlines(CTicker& ticker)
    {
        std::vector<std::string> headlines;
        for (std::size_t i = 0; i < ticker.ItemCount(); ++i)
            headlines.push_back(ticker.NextItem()->headline);
        return headlines;
    }
    RecordingHost m_host;
};

}

TEST_F(TickerTest, UpdateIsDueAfterTheIntervalRoundedToTheSecond)
{
    // The parsed stamp, in seconds, is the base for the times probed below.
    const double stamp = *util::ParseTimeStamp("12/13/2026 14:05:00");
    CSettingsStore::Write(Settings::TickerLastUpdate, "12/13/2026 14:05:00");
    CSettingsStore::Write(Settings::iUpdateInterval, 30);
    // With a 30-minute interval, 29:59.4 after the stamp rounds to 29:59 and is not due, while
    // 29:59.6 rounds to 30:00 and is due.
    EXPECT_FALSE(CTicker::IsUpdateDue(stamp + 29 * 60 + 59.4));
    EXPECT_TRUE(CTicker::IsUpdateDue(stamp + 29 * 60 + 59.6));
    EXPECT_FALSE(CTicker::IsUpdateDue(stamp - 3600)); // a stamp in the future

    // A stamp that does not parse counts as due at once.
    CSettingsStore::Write(Settings::TickerLastUpdate, "not a date");
    EXPECT_TRUE(CTicker::IsUpdateDue(stamp));
    // With bShowTicker set to 1 nothing is due, even a day after the bad stamp.
    CSettingsStore::Write(Settings::bShowTicker, 1);
    EXPECT_FALSE(CTicker::IsUpdateDue(stamp + 86400));
}

TEST_F(TickerTest, FeedLanguageFollowsUserLanguageAndGermanNewsFlag)
{
    struct Case {
        const char* language;
        int germanNews;
        const char* query;
    };
    // A German user language gives the German feed, and so does the German-news flag under
    // English. Any other language, English or French alike, gives the English feed.
    const Case cases[] = {{"de_DE", 0, "lang=de"}, {"en_GB", 1, "lang=de"}, {"en_GB", 0, "lang=en"}, {"fr", 0, "lang=en"}};
    for (const Case& c : cases) {
        setenv("LANGUAGE", c.language, 1);
        CSettingsStore::Write(Settings::bCheckShowGermanNews, c.germanNews);
        // The expected address is the content server written in SetUp, followed by the feed script
        // and the language query.
        EXPECT_EQ(online::NewsUrl(), std::string("http://news.test/myPHP/mk_Zandoro.news.xml.php?") + c.query)
            << c.language << " " << c.germanNews;
    }
}

TEST_F(TickerTest, ItemsAreTrimmedAndHandedOutInTurn)
{
    CTicker ticker;
    ticker.ParseFeed(kThreeItems, true);
    ASSERT_EQ(ticker.ItemCount(), 3u);
    const online::CTickerItem* first = ticker.NextItem();
    // The spaces around the first item's fields are expected to be trimmed away.
    EXPECT_EQ(first->headline, "First");
    EXPECT_EQ(first->date, "1.1.");
    EXPECT_EQ(first->link, "http://a/1");
    EXPECT_EQ(ticker.NextItem()->headline, "Second, later"); // the last of a repeated field wins
    // The third item has no HTM2, so its body is empty.
    EXPECT_EQ(ticker.NextItem()->body, "");
    // GetCurrentLink gives the link of the item NextItem handed out last.
    EXPECT_EQ(ticker.GetCurrentLink(), "http://a/3");
    // After the last item, the turn wraps to the first.
    EXPECT_EQ(ticker.NextItem()->headline, "First");
    EXPECT_EQ(ticker.GetCurrentLink(), "http://a/1");

    const auto weather = ticker.ReadWeather();
    ASSERT_TRUE(weather);
    // The station name is the S element's text before its children, and its id attribute gives the
    // station id.
    EXPECT_EQ(weather->station, "Park");
    EXPECT_EQ(weather->stationId, "EDDN");
    EXPECT_EQ(weather->temp, "8 C");
    EXPECT_EQ(weather->pressure, "1018");
    EXPECT_EQ(weather->visibility, ""); // no VIS
}

TEST_F(TickerTest, EmptyInformerAndNoWeatherGiveNothing)
{
    CTicker ticker;
    ticker.ParseFeed(kThreeItems, true);
    ticker.NextItem();
    // ClearItems drops the items, but as the link check below shows, it leaves the current link.
    ticker.ClearItems();
    ticker.ParseFeed("<FEED><INFORMER/><WEATHER/></FEED>", true);
    EXPECT_EQ(ticker.ItemCount(), 0u);
    // With no items, NextItem returns null instead of wrapping.
    EXPECT_EQ(ticker.NextItem(), nullptr);
    EXPECT_EQ(ticker.GetCurrentLink(), "http://a/1");
    // An empty WEATHER element gives no weather.
    EXPECT_FALSE(ticker.ReadWeather());
}

TEST_F(TickerTest, SameTextAgainAppendsItsItemsAgain)
{
    CTicker ticker;
    ticker.ParseFeed(kThreeItems, true);
    // Parsing again without ClearItems appends, so the same feed twice gives 3 + 3 = 6 items, and
    // only ClearItems starts over.
    ticker.ParseFeed(kThreeItems, true);
    EXPECT_EQ(ticker.ItemCount(), 6u);
    ticker.ClearItems();
    ticker.ParseFeed(kThreeItems, true);
    EXPECT_EQ(ticker.ItemCount(), 3u);
}

TEST_F(TickerTest, CacheIsScrambledAndReadBack)
{
    {
        CTicker ticker;
        // With the second argument false, the feed text goes to the cache file, which exists once
        // this ticker is gone.
        ticker.ParseFeed(kThreeItems, false);
    }
    const std::string onDisk = testsupport::ReadFile(CTicker::CacheFilePath());
    // Scrambling keeps the length, and the tag names no longer appear in the file.
    ASSERT_EQ(onDisk.size(), std::string(kThreeItems).size());
    EXPECT_EQ(onDisk.find("INFORMER"), std::string::npos);
    std::string plain = onDisk;
    // ScrambleBytes undoes itself, so scrambling the stored bytes once more gives back the feed
    // text.
    util::ScrambleBytes(plain);
    EXPECT_EQ(plain, kThreeItems);

    CTicker ticker;
    // A fresh ticker reads the file back and gets the same three headlines in order.
    ASSERT_TRUE(ticker.LoadFromCache());
    EXPECT_EQ(Headlines(ticker), (std::vector<std::string>{"First", "Second, later", "Third"}));
}

TEST_F(TickerTest, StartWithTickerOffDoesNothing)
{
    // This test expects bShowTicker set to 1 to keep Start from fetching, parsing or setting any
    // status, even when online.
    CSettingsStore::Write(Settings::bShowTicker, 1);
    CTicker ticker;
    ticker.Start(m_host, true);
    EXPECT_TRUE(m_host.fetches.empty());
    EXPECT_EQ(m_host.feedChanges, 0);
    EXPECT_EQ(ticker.GetStatusText(), "");
    EXPECT_EQ(ticker.GetDisplayState(), 3);
}

TEST_F(TickerTest, StartFetchesWhenDueAndShowsTheCacheOtherwise)
{
    CTicker ticker;
    // The second argument is the online check, and false means no fetch.
    ticker.Start(m_host, false); // the online check says no
    EXPECT_TRUE(m_host.fetches.empty());

    // Online and due gives one fetch of the news address, and the status says the server is being
    // contacted.
    ticker.Start(m_host, true);
    ASSERT_EQ(m_host.fetches.size(), 1u);
    EXPECT_EQ(m_host.fetches[0], online::NewsUrl());
    EXPECT_EQ(ticker.GetStatusText(), CTicker::kContactingServer);

    ticker.OnFetchComplete("http://elsewhere/", false, kThreeItems); // not the news address
    EXPECT_EQ(m_host.feedChanges, 0);
    // The matching result plays the sound once, reports one feed change, takes the three items and
    // the weather, and stamps the update time.
    ticker.OnFetchComplete(online::NewsUrl(), false, kThreeItems);
    EXPECT_EQ(m_host.sounds, 1);
    EXPECT_EQ(m_host.feedChanges, 1);
    EXPECT_EQ(ticker.ItemCount(), 3u);
    ASSERT_NE(ticker.GetWeather(), nullptr);
    EXPECT_FALSE(CTicker::IsUpdateDue()); // stamped

    // Not due: the cache is shown without going on line and without a new stamp.
    StampMinutesAgo(10);
    // The stamp is kept to show that the Start below leaves it unchanged.
    const std::string stamp = CSettingsStore::ReadString(Settings::TickerLastUpdate);
    RecordingHost second;
    CTicker next;
    // A new ticker and host that are not due: Start loads the cache written above and reports it
    // as one feed change, without any fetch.
    next.Start(second, true);
    EXPECT_TRUE(second.fetches.empty());
    EXPECT_EQ(second.feedChanges, 1);
    EXPECT_EQ(next.ItemCount(), 3u);
    EXPECT_EQ(CSettingsStore::ReadString(Settings::TickerLastUpdate), stamp);
}

// Hostile or broken feeds never end the program: what is shown, the cache and the
// stamp stay, and the feed sound stays silent. A well-formed page without INFORMER
// or WEATHER (a captive portal's login page) is no feed either.
TEST_F(TickerTest, BrokenFeedKeepsItemsAndCache)
{
    CTicker ticker;
    ticker.Start(m_host, true);
    ticker.OnFetchComplete(online::NewsUrl(), false, kThreeItems);
    const std::string cache = testsupport::ReadFile(CTicker::CacheFilePath());
    const std::string stamp = CSettingsStore::ReadString(Settings::TickerLastUpdate);

    // The fourth text nests entities eight deep, each ten times the one below. So &h; would expand
    // to 10^8 characters: a is 10, b is 100, and so on up to h.
    const char* const broken[] = {
        "this is not XML",
        "",
        "<FEED><INFORMER><N><HTM1>cut",
        "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
        "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">]>"
        "<FEED><INFORMER><N><HTM1>&h;</HTM1></N></INFORMER></FEED>",
        "<html><body><form action=\"/login\"><INPUT name=\"user\"/></form></body></html>",
        "<FEED><NEWS><N><HTM1>elsewhere</HTM1></N></NEWS></FEED>",
    };
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        // Each broken text arrives as a successful fetch of the news address.
        ticker.OnFetchComplete(online::NewsUrl(), false, text);
        EXPECT_EQ(Headlines(ticker), (std::vector<std::string>{"First", "Second, later", "Third"}));
        // An rfind at position 0 checks that the status starts with this prefix.
        EXPECT_EQ(ticker.GetStatusText().rfind("The news feed cannot be read: ", 0), 0u) << ticker.GetStatusText();
        EXPECT_EQ(testsupport::ReadFile(CTicker::CacheFilePath()), cache);
        EXPECT_EQ(CSettingsStore::ReadString(Settings::TickerLastUpdate), stamp);
        // This is still the one sound from the good feed.
        EXPECT_EQ(m_host.sounds, 1);
    }
    // Called directly, ParseFeed throws XML2_Exception for text that is not XML and for a
    // well-formed page with neither INFORMER nor WEATHER. OnFetchComplete above turns such
    // failures into status text instead.
    EXPECT_THROW(ticker.ParseFeed("this is not XML", false), util::xml::XML2_Exception);
    EXPECT_THROW(ticker.ParseFeed("<html><body/></html>", false), util::xml::XML2_Exception);
}

TEST_F(TickerTest, FailedFetchShowsTheCacheAndSaysWhenItIsOld)
{
    {
        CTicker writer;
        // Writes the cache, whose file time is set back below to age it.
        writer.ParseFeed(kThreeItems, false);
    }
    // With a 30-minute interval, two intervals make 60 minutes, the age the cases below are
    // measured against.
    CSettingsStore::Write(Settings::iUpdateInterval, 30);

    // A cache younger than two intervals is shown as it is.
    CTicker fresh;
    fresh.Start(m_host, true);
    // The second argument true marks the fetch as failed, and the text is the fetcher's message.
    fresh.OnFetchComplete(online::NewsUrl(), true, "Could not connect to server");
    EXPECT_EQ(m_host.feedChanges, 1);
    // For a fresh cache, the item dates stay as in the feed.
    EXPECT_EQ(fresh.NextItem()->date, "1.1.");

    // Older: every item says since when the news stand.
    const std::time_t written = std::time(nullptr) - 61 * 60;
    const utimbuf times{written, written};
    // Sets the cache file's access and modification times, which the test expects the ticker to
    // take as the news' age.
    ASSERT_EQ(::utime(CTicker::CacheFilePath().c_str(), &times), 0);
    std::tm local{};
    localtime_r(&written, &local);
    char hhmm[8];
    std::strftime(hhmm, sizeof hhmm, "%H:%M", &local);
    // The first ten characters of a stamp are its date part, as in the stamp form parsed in the
    // first test.
    const bool sameDay = util::FormatTimeStamp(util::LocalSecondsOf(written)).substr(0, 10)
                         == util::FormatTimeStamp(util::LocalNowExact()).substr(0, 10);
    // On the same day only HH:MM is shown. On another day the stamp is cut to 16 characters,
    // keeping the date and the minutes but not the seconds.
    const std::string when = sameDay ? hhmm : util::FormatTimeStamp(util::LocalSecondsOf(written)).substr(0, 16);

    CTicker stale;
    stale.Start(m_host, true);
    stale.OnFetchComplete(online::NewsUrl(), true, "Could not connect to server");
    ASSERT_EQ(stale.ItemCount(), 3u);
    EXPECT_EQ(stale.NextItem()->date, "News of " + when + ", server not reachable");
    // The status keeps saying the server is being contacted, not the failure.
    EXPECT_EQ(stale.GetStatusText(), CTicker::kContactingServer);

    // Two days old: the date comes in the reader's form.
    const std::time_t older = std::time(nullptr) - 2 * 86400;
    const utimbuf olderTimes{older, older};
    ASSERT_EQ(::utime(CTicker::CacheFilePath().c_str(), &olderTimes), 0);
    localtime_r(&older, &local);
    char us[32];
    char de[32];
    // Two days back always falls on another day, so the full date appears in the reader's form:
    // month first for en, day first with dots for de.
    std::strftime(us, sizeof us, "%m/%d/%Y %H:%M", &local);
    std::strftime(de, sizeof de, "%d.%m.%Y %H:%M", &local);
    struct Case {
        const char* language;
        std::string expected;
    };
    const Case cases[] = {
        {"en", "News of " + std::string(us) + ", server not reachable"},
        {"de", "Nachrichten von " + std::string(de) + ", Server nicht erreichbar"},
    };
    for (const Case& c : cases) {
        setenv("LANGUAGE", c.language, 1);
        CTicker old;
        old.Start(m_host, true);
        old.OnFetchComplete(online::NewsUrl(), true, "Could not connect to server");
        ASSERT_GT(old.ItemCount(), 0u);
        EXPECT_EQ(old.NextItem()->date, c.expected);
    }
}

TEST_F(TickerTest, FailedFetchWithoutCacheShowsTheMessage)
{
    CTicker ticker;
    ticker.Start(m_host, true);
    // With no cache to fall back on, since SetUp removed it, there are no items and no feed
    // change, and the fetcher's message itself becomes the status.
    ticker.OnFetchComplete(online::NewsUrl(), true, "HttpQueryInfo returned [500]");
    EXPECT_EQ(ticker.ItemCount(), 0u);
    EXPECT_EQ(ticker.GetStatusText(), "HttpQueryInfo returned [500]");
    EXPECT_EQ(m_host.feedChanges, 0);
}

// The whole road against the reference server: the feed account, the language's
// feed, the items.
TEST_F(TickerTest, FetchesTheFeedOfTheLanguageFromTheContentServer)
{
    testsupport::TempDir content;
    // The English feed is the three-item text. The German one has a root named F, an XML
    // declaration and UTF-8 text.
    testsupport::WriteFile(content.file("news-en.xml"), kThreeItems);
    testsupport::WriteFile(content.file("news-de.xml"),
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?><F><INFORMER><N><HTM1>Grüße</HTM1></N></INFORMER></F>");
    testsupport::ContentServer server(content.path());
    server.ConfigureSettings();

    for (const char* language : {"en", "de"}) {
        setenv("LANGUAGE", language, 1);
        // Reset for each language so that Start fetches in every round.
        CSettingsStore::Write(Settings::TickerLastUpdate, app::kLongAgo);
        online::CHttpFetcher fetcher(online::AgentString());
        fetcher.SetCredentials(CSettingsStore::ReadString(Settings::strUser),
                               CSettingsStore::ReadString(Settings::strPassword));
        onlinetest::FetchWaiter waiter;
        // A host whose StartFeedFetch starts a real HTTP fetch that reports to the waiter; the
        // other callbacks keep RecordingHost's counting.
        class Host : public RecordingHost {
        public:
            Host(online::CHttpFetcher& f, onlinetest::FetchWaiter& w) : fetcher(f), waiter(w) {}
            bool StartFeedFetch(const std::string& url) override { return fetcher.StartFetch(url, waiter.Callback()); }
            online::CHttpFetcher& fetcher;
            onlinetest::FetchWaiter& waiter;
        } host(fetcher, waiter);

        CTicker ticker;
        ticker.Start(host, true);
        // Waits for the fetch to end, then hands its address, failure flag and body to the ticker.
        ASSERT_TRUE(waiter.WaitFor());
        const auto done = waiter.Completions().at(0);
        const std::string text = onlinetest::ResultText(fetcher, done.url);
        ticker.OnFetchComplete(done.url, done.failed != 0, text.c_str());
        ASSERT_EQ(ticker.ItemCount(), std::string(language) == "en" ? 3u : 1u) << ticker.GetStatusText();
        // The German headline comes out as one byte per letter, \xFC and \xDF, rather than the
        // feed's UTF-8 bytes.
        EXPECT_EQ(ticker.NextItem()->headline, std::string(language) == "en" ? "First" : "Gr\xFC\xDF" "e");
    }
}
