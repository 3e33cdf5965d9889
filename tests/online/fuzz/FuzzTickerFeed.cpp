// libFuzzer target for the news and weather feed. Any body either fails with
// XML2_Exception and leaves items and cache untouched, or gives items and a
// weather report; a feed that parsed is cached, and the cache read back by a new
// ticker gives the same items.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/CSettingsStore.h"
#include "online/CTicker.h"
#include "support/FuzzHome.h"
#include "util/XML2_Exception.h"

namespace {

std::vector<online::CTickerItem> Items(online::CTicker& ticker)
{
    std::vector<online::CTickerItem> items;
    for (std::size_t i = 0; i < ticker.ItemCount(); ++i)
        items.push_back(*ticker.NextItem());
    return items;
}

bool SameItems(const std::vector<online::CTickerItem>& a, const std::vector<online::CTickerItem>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].headline != b[i].headline || a[i].body != b[i].body || a[i].link != b[i].link ||
            a[i].date != b[i].date)
            return false;
    }
    return true;
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ::setenv("XDG_CACHE_HOME", testsupport::FuzzHome().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", testsupport::FuzzHome().c_str(), 1);
    app::CSettingsStore::SetProfileName("fuzz-ticker");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string cache = online::CTicker::CacheFilePath();
    std::error_code ignored;
    std::filesystem::remove(cache, ignored);

    online::CTicker ticker;
    try {
        ticker.ParseFeed(text, false);
    } catch (const util::xml::XML2_Exception&) {
        if (ticker.ItemCount() != 0 || std::filesystem::exists(cache))
            std::abort();
        return 0;
    }
    const std::vector<online::CTickerItem> parsed = Items(ticker);
    (void)ticker.ReadWeather();

    online::CTicker fromCache;
    if (!fromCache.LoadFromCache() || !SameItems(parsed, Items(fromCache)))
        std::abort();
    return 0;
}
