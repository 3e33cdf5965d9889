#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "online/CHttpFetcher.h"

namespace onlinetest {

// Collects the completions of a fetcher and lets a test wait for them. The wait
// has a generous safety limit only so that a broken fetcher fails the test
// instead of hanging it; no test measures time with it.
class FetchWaiter {
public:
    struct Completion {
        std::string url;
        int failed;
    };

    online::CHttpFetcher::Callback Callback()
    {
        return [this](const std::string& url, int failed) {
            std::lock_guard lock(m_mutex);
            m_completions.push_back({url, failed});
            m_changed.notify_all();
        };
    }
    // True when `count` completions arrived.
    bool WaitFor(std::size_t count = 1)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(60), [&] { return m_completions.size() >= count; });
    }
    std::vector<Completion> Completions()
    {
        std::lock_guard lock(m_mutex);
        return m_completions;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Completion> m_completions;
};

// The result of `url` as text (a body up to its zero byte, or the message).
inline std::string ResultText(const online::CHttpFetcher& fetcher, const std::string& url)
{
    std::vector<char> bytes;
    if (!fetcher.GetResult(url, bytes))
        return "<no record>";
    return std::string(bytes.begin(), bytes.end());
}

}
