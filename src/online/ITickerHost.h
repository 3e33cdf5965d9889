#pragma once

#include <string>

namespace online {

// What the feed client needs of the window that shows the feed. The saver window
// implements it; tests record the calls.
class ITickerHost {
public:
    virtual ~ITickerHost() = default;
    // Starts fetching `url`; when it ends the host hands the result to
    // CTicker::OnFetchComplete on the ticker's thread. False when it did not start.
    virtual bool StartFeedFetch(const std::string& url) = 0;
    // The feed sound (resource 358), silent when sounds are disabled.
    virtual void PlayFeedSound() = 0;
    // New items or weather: rebuild both panels and schedule the overlays.
    virtual void FeedChanged() = 0;
    // The status text changed: repaint the ticker area.
    virtual void StatusTextChanged() = 0;
};

}
