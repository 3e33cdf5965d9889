#pragma once

#include <memory>
#include <optional>
#include <string>

#include "online/CTickerContent.h"
#include "online/ITickerHost.h"
#include "util/XML2_Element.h"

namespace online {

// The news and weather feed client. Fetches the feed from the content server
// through its host, parses it into the items and the weather report the panels
// show (CTickerContent), and keeps the last good feed in a scrambled cache file
// so a run can show news without going on line.
//
// Only a feed that parses and has an INFORMER or WEATHER element under its root
// replaces what is shown and the cache, stamps the update and plays the feed
// sound; anything else (a login page, a broken reply) leaves all of them as they
// were and says so in the status text. When a fetch fails
// and the cached feed shown instead is older than two update intervals, every
// item's date says how old the news is ("News of 14:05, server not reachable").
//
// Window thread only: the host runs the fetch elsewhere and hands its result
// back here.
class CTicker : public CTickerContent {
public:
    CTicker();
    ~CTicker() override;

    // The ticker start of the saver: clears the status text; does nothing more
    // when bShowTicker is set or `onlineAllowed` is false; otherwise fetches the
    // feed when an update is due, else shows the cached feed, or fetches when
    // there is none.
    void Start(ITickerHost& host, bool onlineAllowed);
    // The end of the fetch Start began: `failed` and the fetch's result, the body
    // as text up to its first zero byte or the error message. Results for other
    // addresses than the news address are ignored.
    void OnFetchComplete(const std::string& url, bool failed, const std::string& text);

    // True when the news should be fetched: bShowTicker clear and at least
    // iUpdateInterval minutes (rounded to the second, then truncated) since the
    // stamp strLastUpdate of section CTicker. `localNow` as util::LocalNowExact().
    static bool IsUpdateDue(double localNow);
    static bool IsUpdateDue();

    // Parses `text` and appends its items; also writes the cache unless the text
    // came from it. The same text as last time is not parsed again. Throws
    // util::xml::XML2_Exception when the text is not well-formed or has neither
    // INFORMER nor WEATHER under its root; items, document and cache then stay as
    // they were.
    void ParseFeed(const std::string& text, bool fromCache);
    // Clears the items and appends those of the cache file; false when there is
    // no cache or it does not parse.
    bool LoadFromCache();
    // The report of the feed's first weather station, or nothing.
    std::optional<CWeatherRecord> ReadWeather() const;

    // The report line; display state 3 once it was set through SetStatusText.
    const std::string& GetStatusText() const { return m_statusText; }
    int GetDisplayState() const { return m_displayState; }
    void SetStatusText(const std::string& text);

    // $XDG_CACHE_HOME/<profile name>_ticker.txt
    static std::string CacheFilePath();
    // The German-only line shown while the news are fetched.
    static constexpr const char* kContactingServer = "Ticker kontaktiert Server zum News-Update...";

private:
    // Shows the parsed feed: panels, weather; from the network also the sound,
    // a new stamp and the cache.
    void ShowFeed(bool fromNetwork, const std::string& text);
    void ShowCacheAfterFailure();
    // Parses `text` into the document unless it is the text parsed last; throws
    // XML2_Exception and keeps the document when it is not well-formed.
    void ParseDocument(const std::string& text);
    // Appends the items of the document's INFORMER; a non-empty `dateOverride`
    // replaces every item's date.
    void AppendItems(const std::string& dateOverride);
    bool StartFetch();

    ITickerHost* m_host = nullptr;
    std::string m_statusText;
    int m_displayState = 1;
    std::unique_ptr<util::xml::XML2_Element> m_document;
    std::string m_documentText;
};

}
