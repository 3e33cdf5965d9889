/*
 * Runs the news and weather feed client on top of CTickerContent. Start stores the host and then
 * either asks it to fetch, or shows the cached feed when no update is due. The host hands the
 * fetch result back through OnFetchComplete. A good reply goes through ShowFeed, which parses it,
 * replaces the items, writes the scrambled cache and stamps the update time. A failed fetch falls
 * back to the cache. Every path shares one parsed document and its source text, so reading the
 * same text twice costs one parse, and nothing happens until Start has set the host.
 */
#include "online/CTicker.h"

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/CSettingsStore.h"
#include "app/CTranslator.h"
#include "app/SettingsTable.h"
#include "app/TextTables.h"
#include "online/CHttpFetcher.h"
#include "online/ServerAddresses.h"
#include "util/AtomicFile.h"
#include "util/ByteScrambler.h"
#include "util/Folders.h"
#include "util/FormatText.h"
#include "util/TimeStamp.h"
#include "util/XML2_Exception.h"
#include "util/XML2_Reader.h"

namespace online {

namespace {

using app::CSettingsStore;
namespace Settings = app::Settings;
using util::xml::XML2_Element;

// A cache file larger than any feed the fetcher accepts is not ours.
constexpr std::size_t kMaxCacheBytes = CHttpFetcher::kDefaultBodyLimit;

// Returns "" when the text is only white space, because find_first_not_of gives npos.
std::string Trimmed(const std::string& text)
{
    const char* const kSpace = " \t\r\n\v\f";
    // Both ends are found in one pass each. For "  ab \n" first is 2 and the last non-space is 3,
    // so the substring has 3 - 2 + 1 = 2 bytes.
    const std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// The text of the last child named `name` (the last one wins), or "".
std::string FieldOf(const XML2_Element& parent, const char* name)
{
    std::string value;
    // Only direct children are searched; a missing field leaves the value at "".
    for (int i = 0; i < parent.getChildCount(); ++i) {
        const XML2_Element* child = parent.getChild(i);
        if (child->getName() == name)
            value = child->getText();
    }
    return value;
}

// Written all or nothing, so a reader never sees half a cache. False on any
// error; `path` is unchanged then.
bool ReplaceCacheFile(const std::string& path, const std::string& bytes)
{
    std::error_code ignored;
    // A folder that cannot be made is not reported here; ReplaceFile then fails and returns false.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::string error;
    // 0600 gives the file owner read and write permission and nobody else.
    return util::ReplaceFile(path, 0600, bytes, error);
}

std::string Translate(const std::string& english)
{
    return app::CTranslator::Global().Translate(english);
}

// When the cached news were written, in the reader's date form: the time alone
// when it was today, else date and time ("12/13/2026 14:05", German "13.12.2026 14:05").
std::string StaleTime(double written, double now)
{
    // Positions 0 to 9 hold the date and 11 to 15 the hours and minutes; every substr below relies
    // on this layout.
    const std::string stamp = util::FormatTimeStamp(written); // "12/13/2026 14:05:00"
    const std::string time = stamp.substr(11, 5);
    // Comparing the date parts of both stamps decides "today", so a feed written just before
    // midnight already shows its date.
    if (stamp.substr(0, 10) == util::FormatTimeStamp(now).substr(0, 10))
        return time;
    if (app::CTranslator::GetTextLanguage() != 1)
        return stamp.substr(0, 10) + " " + time;
    // Reorders the two-digit fields at 3 and 0 and the year at 6 into dot-separated day, month,
    // year.
    return stamp.substr(3, 2) + "." + stamp.substr(0, 2) + "." + stamp.substr(6, 4) + " " + time;
}

}

CTicker::CTicker()
{
    app::RegisterTickerTexts(app::CTranslator::Global());
}

CTicker::~CTicker() = default;

std::string CTicker::CacheFilePath()
{
    return util::GetTempFolder() + CSettingsStore::GetProfileName() + "_ticker.txt";
}

bool CTicker::IsUpdateDue(double localNow)
{
    // A set bShowTicker turns off fetching entirely, whatever the stamp says.
    if (CSettingsStore::ReadFlag(Settings::bShowTicker))
        return false;
    // A stamp that is missing or does not parse counts as the epoch, so the difference is huge and
    // an update is due.
    const double last = util::ParseTimeStamp(CSettingsStore::ReadString(Settings::TickerLastUpdate))
                            .value_or(util::TimeStampEpoch());
    double difference = localNow - last;
    // Rounded to the second, then whole minutes toward zero.
    difference += difference > 0 ? 0.5 : -0.5;
    const double minutes = std::trunc(difference / 60.0);
    return CSettingsStore::ReadInt(Settings::iUpdateInterval) <= minutes;
}

bool CTicker::IsUpdateDue()
{
    return IsUpdateDue(util::LocalNowExact());
}

void CTicker::SetStatusText(const std::string& text)
{
    // The host is told only after Start has set m_host; before that the text is just stored.
    m_statusText = text;
    m_displayState = 3;
    if (m_host)
        m_host->StatusTextChanged();
}

bool CTicker::StartFetch()
{
    // Dereferences m_host, so this must only run after Start has set it.
    if (!m_host->StartFeedFetch(NewsUrl()))
        return false;
    SetStatusText(kContactingServer);
    return true;
}

void CTicker::Start(ITickerHost& host, bool onlineAllowed)
{
    // Set first so that the SetStatusText just below, and every later callback, reaches the host.
    m_host = &host;
    SetStatusText("");
    if (CSettingsStore::ReadFlag(Settings::bShowTicker) || !onlineAllowed)
        return;
    if (IsUpdateDue()) {
        // A fetch that cannot start leaves no news for this run.
        if (!StartFetch())
            SetStatusText(kContactingServer);
        return;
    }
    if (LoadFromCache()) {
        // The cache is shown without a new stamp: the next run after the
        // interval fetches, however often the saver starts meanwhile.
        SetWeather(ReadWeather());
        m_host->FeedChanged();
        return;
    }
    if (!StartFetch())
        SetStatusText(kContactingServer);
}

void CTicker::OnFetchComplete(const std::string& url, bool failed, const std::string& text)
{
    // Results arriving before Start, or for any other address, are dropped.
    if (!m_host || url != NewsUrl())
        return;
    if (failed) {
        // The status text shows the error only when the cache gave nothing to show. Otherwise the
        // cached items stand in for it.
        ShowCacheAfterFailure();
        if (ItemCount() == 0)
            SetStatusText(text);
        return;
    }
    SetStatusText("");
    ShowFeed(true, text);
}

void CTicker::ShowFeed(bool fromNetwork, const std::string& text)
{
    if (fromNetwork) {
        try {
            // Parsed before anything is cleared, so a bad reply throws while the current items,
            // weather and cache are still intact.
            ParseDocument(text);
        } catch (const util::Exception& e) {
            // What is shown and the cache stay; the next run tries again.
            SetStatusText(Translate("The news feed cannot be read: ") + e.description());
            return;
        }
        m_host->PlayFeedSound();
        ClearItems();
        // ParseDocument inside finds this same text already parsed and returns at once. The call
        // still writes the cache and appends the items with their own dates.
        ParseFeed(text, false);
        // Stamped only after a good parse, so IsUpdateDue keeps asking for a fetch after a bad
        // reply.
        CSettingsStore::Write(Settings::TickerLastUpdate, util::FormatTimeStamp(util::LocalNowExact()));
    }
    // With fromNetwork false only the weather and panels are refreshed from the current document.
    SetWeather(ReadWeather());
    m_host->FeedChanged();
}

void CTicker::ShowCacheAfterFailure()
{
    if (!LoadFromCache())
        return;
    struct stat info{};
    // When stat fails the cached items keep their own dates.
    if (::stat(CacheFilePath().c_str(), &info) == 0) {
        const double written = util::LocalSecondsOf(info.st_mtime);
        // The age limit is two intervals in seconds: an interval of 30 minutes allows 3600 s.
        const double maxAge = 2.0 * 60.0 * CSettingsStore::ReadInt(Settings::iUpdateInterval);
        if (util::LocalNowExact() - written > maxAge) {
            ClearItems();
            // Every item gets the same text as its date, replacing its DATE field.
            AppendItems(util::FormatText(Translate("News of %s, server not reachable"),
                                         {StaleTime(written, util::LocalNowExact())}));
        }
    }
    SetWeather(ReadWeather());
    m_host->FeedChanged();
}

void CTicker::ParseDocument(const std::string& text)
{
    // The guard on m_document keeps a first call with empty text from counting as already parsed.
    if (m_document && text == m_documentText)
        return;
    util::xml::XML2_Reader reader;
    // Members change only after both checks pass, so a throw here or below leaves the document and
    // its text as they were.
    std::unique_ptr<XML2_Element> root = reader.parse(text.data(), text.size());
    // A captive portal's login page is well-formed too; a feed has news or weather.
    if (!root->findChild("INFORMER") && !root->findChild("WEATHER"))
        throw util::xml::XML2_Exception(Translate("the reply is no news feed"), root->getName());
    m_document = std::move(root);
    m_documentText = text;
}

void CTicker::ParseFeed(const std::string& text, bool fromCache)
{
    ParseDocument(text);
    if (!fromCache) {
        std::string scrambled = text;
        // Only the stored copy is scrambled; the text parsed and shown stays readable.
        util::ScrambleBytes(scrambled);
        ReplaceCacheFile(CacheFilePath(), scrambled); // a cache that cannot be written is no loss
    }
    AppendItems({});
}

bool CTicker::LoadFromCache()
{
    std::ifstream in(CacheFilePath(), std::ios::binary);
    if (!in)
        return false;
    std::string text;
    // One byte more than the limit is requested, so a gcount above the limit shows the file is too
    // large without measuring it.
    text.resize(kMaxCacheBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    const auto length = static_cast<std::size_t>(in.gcount());
    if (length > kMaxCacheBytes)
        return false;
    text.resize(length);
    // Applies the same ScrambleBytes that ParseFeed applied before writing.
    util::ScrambleBytes(text);
    try {
        ParseDocument(text);
    } catch (const util::Exception&) {
        return false;
    }
    // Items are cleared only after a successful parse, so an unreadable cache leaves what is
    // shown.
    ClearItems();
    AppendItems({});
    return true;
}

void CTicker::AppendItems(const std::string& dateOverride)
{
    const XML2_Element* informer = m_document ? m_document->findChild("INFORMER") : nullptr;
    if (!informer)
        return;
    // Every child of INFORMER becomes an item, whatever its name. Absent fields come out as "".
    for (int i = 0; i < informer->getChildCount(); ++i) {
        const XML2_Element& entry = *informer->getChild(i);
        CTickerItem item;
        item.headline = Trimmed(FieldOf(entry, "HTM1"));
        item.body = Trimmed(FieldOf(entry, "HTM2"));
        item.link = Trimmed(FieldOf(entry, "URL1"));
        // An empty override keeps each entry's own DATE.
        item.date = dateOverride.empty() ? Trimmed(FieldOf(entry, "DATE")) : dateOverride;
        AddItem(std::move(item));
    }
}

std::optional<CWeatherRecord> CTicker::ReadWeather() const
{
    const XML2_Element* weather = m_document ? m_document->findChild("WEATHER") : nullptr;
    if (!weather || weather->getChildCount() == 0)
        return std::nullopt;
    // Only the first child of WEATHER is read; later stations are ignored, and the reserved field
    // stays empty.
    const XML2_Element& station = *weather->getChild(0);
    CWeatherRecord record;
    record.station = station.getText();
    record.stationId = station.findAttribute("id").value_or("");
    record.time = FieldOf(station, "TIME");
    record.wind = FieldOf(station, "WIND");
    record.windSpeed = FieldOf(station, "WINDSPEED");
    record.temp = FieldOf(station, "TEMP");
    record.humidity = FieldOf(station, "HUMI");
    record.feelsLike = FieldOf(station, "FEEL");
    record.pressure = FieldOf(station, "ALTI");
    record.clouds = FieldOf(station, "CLOUDS");
    record.visibility = FieldOf(station, "VIS");
    return record;
}

}
