#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "online/CTickerItem.h"
#include "online/CWeatherRecord.h"

namespace online {

// What the overlay panels show of the news and weather feed: the items in feed
// order with the cursor that hands them out one after another, the link of the
// item handed out last (the one F1 opens), and the weather report.
//
// The feed client fills it; its fetching and parsing arrive with the online
// work and build on this class. The painter only reads it, through NextItem and
// GetWeather. Window thread only: the feed client hands finished data to the
// window thread before it touches this object.
class CTickerContent {
public:
    virtual ~CTickerContent() = default;

    void AddItem(CTickerItem item) { m_items.push_back(std::move(item)); }
    // Removes every item; the cursor starts again at the first item to come.
    void ClearItems()
    {
        m_items.clear();
        m_cursor = 0;
    }
    std::size_t ItemCount() const { return m_items.size(); }

    // The item at the cursor, or nullptr when there is none. The cursor moves on
    // and wraps after the last item; the current link becomes the item's link.
    // The pointer stays valid until the items change.
    const CTickerItem* NextItem()
    {
        if (m_items.empty())
            return nullptr;
        if (m_cursor >= m_items.size())
            m_cursor = 0;
        const CTickerItem* item = &m_items[m_cursor];
        m_cursor = (m_cursor + 1) % m_items.size();
        m_currentLink = item->link;
        return item;
    }
    // Link of the item NextItem handed out last; empty until then.
    const std::string& GetCurrentLink() const { return m_currentLink; }

    // Sets or, with std::nullopt, removes the weather report.
    void SetWeather(std::optional<CWeatherRecord> weather) { m_weather = std::move(weather); }
    // The weather report, or nullptr when the feed holds none.
    const CWeatherRecord* GetWeather() const { return m_weather ? &*m_weather : nullptr; }

private:
    std::vector<CTickerItem> m_items;
    std::size_t m_cursor = 0;
    std::string m_currentLink;
    std::optional<CWeatherRecord> m_weather;
};

}
