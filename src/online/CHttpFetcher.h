#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace online {

// Fetches one address at a time over HTTP or HTTPS on a worker thread and keeps
// the result of every address it fetched, keyed by the address, until it is
// destroyed or the owner takes the body out (TakeResult).
//
// Every request carries the agent string as User-Agent and the one extra header
// line "Accept: text/*, image/*"; the user name and password are offered only
// when the server asks for authentication (basic or digest). Nothing is cached.
// The address's own scheme and port are used; redirects are followed to http and
// https only, at most five. A fetch whose body bytes (those of error replies and
// challenges included) pass the body limit, a connect that takes longer than the
// connect time-out, a transfer that stalls for the stall time, and one that has
// not averaged kMinAverageBytesPerSecond once the stall time has passed, end with
// a clear message. Messages are our own texts in the user's language, naming the
// host; a cancel never waits for a host name lookup.
//
// Threads: StartFetch, RequestCancel and the destructor are called by the owner;
// the completion callback runs on the worker thread and may start the next fetch
// itself (the worker that runs it then ends while the next one starts).
// GetResult and TakeResult may be called from any thread. The owner never starts
// a second fetch while one runs; if it does, the second waits for the first.
class CHttpFetcher {
public:
    // Called on the worker thread when a fetch ends, unless the fetcher was
    // cancelled: the address and 1 when the fetch failed, 0 when it succeeded.
    using Callback = std::function<void(const std::string& url, int failed)>;

    static constexpr std::size_t kDefaultBodyLimit = std::size_t{8} << 20;
    static constexpr long kDefaultConnectTimeoutSeconds = 20;
    static constexpr long kDefaultStallSeconds = 30;
    static constexpr std::size_t kMaxUrlLength = 2048;
    static constexpr std::size_t kMinAverageBytesPerSecond = 2048;

    // `agent` is the whole User-Agent value.
    explicit CHttpFetcher(std::string agent);
    // Stops a running transfer at once (it ends without a callback), waits for the
    // worker and frees every record.
    virtual ~CHttpFetcher();
    CHttpFetcher(const CHttpFetcher&) = delete;
    CHttpFetcher& operator=(const CHttpFetcher&) = delete;

    // The account offered when the server asks; empty fields are not offered.
    // Taken for every fetch started afterwards.
    void SetCredentials(std::string userName, std::string password);
    // Bodies above `bytes` fail. Taken for every fetch started afterwards.
    void SetBodyLimit(std::size_t bytes);
    // Connect time-out, and the time without a single byte after which a transfer
    // counts as stalled; from then on it must also keep its minimum average rate.
    // Taken for every fetch started afterwards.
    void SetTimeouts(long connectSeconds, long stallSeconds);

    // Starts fetching `url` on a worker thread; true when it started. False after
    // RequestCancel, or with GetLastError() "Memory Error!" or "Could not start
    // thread!". The address's record is reset (neither succeeded nor failed) and
    // takes the callback, which replaces that of an earlier fetch of it.
    bool StartFetch(const std::string& url, Callback callback);
    // When `url` has a record: true, and `out` holds the message of a failed
    // fetch (without a terminating zero) or the body followed by one zero byte.
    // False when there is no record.
    bool GetResult(const std::string& url, std::vector<char>& out) const;
    // As GetResult, but the body moves out of the record, which then holds an
    // empty body: for owners that store bodies elsewhere and must not keep them.
    bool TakeResult(const std::string& url, std::vector<char>& out);
    // True when the last fetch of `url` ended with status 200 and a whole body.
    bool Succeeded(const std::string& url) const;

    // From now on no fetch starts, a running transfer stops within a fraction of
    // a second, and no callback is made. For good.
    void RequestCancel();
    bool IsCancelled() const { return m_cancel.load(); }
    // The start-up error of the last StartFetch that failed, or "".
    std::string GetLastError() const;

private:
    struct Record;
    struct Job;
    struct Worker;
    class Transport;

    void RunWorker(const std::shared_ptr<Job>& job);
    // The fetch proper: fills `body` and `message`; true on status 200 and a
    // whole body.
    bool Fetch(const Job& job, std::vector<char>& body, std::string& message);
    void ReapFinishedWorkers();
    void DropUnstartedWorker();

    const std::string m_agent;
    std::atomic<bool> m_cancel{false};

    mutable std::mutex m_settingsMutex;
    std::string m_userName;
    std::string m_password;
    std::size_t m_bodyLimit = kDefaultBodyLimit;
    long m_connectSeconds = kDefaultConnectTimeoutSeconds;
    long m_stallSeconds = kDefaultStallSeconds;
    std::string m_lastError;

    mutable std::mutex m_recordsMutex;
    std::map<std::string, std::unique_ptr<Record>> m_records;

    std::mutex m_workersMutex;
    std::vector<std::unique_ptr<Worker>> m_workers;

    // One transfer at a time uses the transport (and so its open connections).
    std::mutex m_transferMutex;
    std::unique_ptr<Transport> m_transport;
};

}
