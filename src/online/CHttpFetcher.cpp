/*
 * Fetches URLs over HTTP(S) with libcurl, one worker thread for each StartFetch, and keeps one
 * result record per URL. StartFetch copies the settings into a Job, resets or creates the URL's
 * Record and starts a worker. The worker runs Fetch, stores the body or message in the record and
 * calls the record's callback with 0 or 1. Fetch runs one transfer at a time over the shared
 * Transport and drives libcurl's multi loop so RequestCancel can wake it. Callers read records
 * through GetResult, TakeResult and Succeeded; the destructor cancels and joins every worker.
 */
#include "online/CHttpFetcher.h"

#include <chrono>
#include <cstdio>
#include <new>
#include <system_error>
#include <thread>

#include <curl/curl.h>

#include "app/CTranslator.h"
#include "app/TextTables.h"
#include "online/ServerAddresses.h"
#include "util/FormatText.h"

namespace online {

namespace {

// Redirects followed per fetch; one more ends in CURLE_TOO_MANY_REDIRECTS.
constexpr int kMaxRedirects = 5;

void GlobalInit()
{
    // curl_global_init must run once before any handle exists; call_once covers Transports built
    // on several threads.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Escapes what may not stand in an address as it is (spaces, control and 8-bit
// bytes, and the characters RFC 3986 leaves out) in the part before the first
// "?" or "#"; the query and fragment pass unchanged, as a browser sends them.
bool CanonicalizeUrl(const std::string& url, std::string& canonical)
{
    static const char* const kHex = "0123456789ABCDEF";
    canonical.clear();
    bool inQuery = false;
    for (char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        // Once a '?' or '#' has been seen, every later byte passes unchanged, spaces included.
        if (c == '?' || c == '#')
            inQuery = true;
        const bool unsafe = byte <= 0x20 || byte >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\'
                            || c == '^' || c == '`' || c == '{' || c == '|' || c == '}';
        // A space in the path becomes %20: 0x20 >> 4 = 2 and 0x20 & 15 = 0. An existing "%20"
        // stays as it is, because '%' is not in the set.
        if (unsafe && !inQuery) {
            canonical += '%';
            canonical += kHex[byte >> 4];
            canonical += kHex[byte & 15];
        } else {
            canonical += c;
        }
    }
    // Fails on an empty result or one longer than kMaxUrlLength after escaping; each escaped byte
    // takes three characters.
    return !canonical.empty() && canonical.size() <= CHttpFetcher::kMaxUrlLength;
}

std::string Tr(const char* english)
{
    return app::CTranslator::Global().Translate(english);
}

std::string StatusMessage(long status)
{
    // In English, status 404 gives "HttpQueryInfo returned [404]".
    return util::FormatText(Tr("HttpQueryInfo returned [%d]"), {std::to_string(status)});
}

}

// The latest outcome for one URL. Both flags are false while a fetch runs, and RunWorker then sets
// exactly one of them. body holds a 200 body plus a trailing zero; message holds the failure text.
struct CHttpFetcher::Record {
    bool succeeded = false;
    bool failed = false;
    std::vector<char> body;
    std::string message;
    Callback callback;
};

// Settings copied at StartFetch, so later Set calls do not affect a fetch already under way;
// shared with the worker thread.
struct CHttpFetcher::Job {
    std::string url;
    std::string userName;
    std::string password;
    std::size_t bodyLimit = 0;
    long connectSeconds = 0;
    long stallSeconds = 0;
};

// The thread sets done as its last step, so ReapFinishedWorkers can join it without waiting.
struct CHttpFetcher::Worker {
    std::thread thread;
    std::atomic<bool> done{false};
};

// libcurl's multi interface over one reusable easy handle: the connections stay
// open between fetches (keep-alive), and a cancel wakes a transfer that waits
// for data at once instead of at its next time-out.
class CHttpFetcher::Transport {
public:
    Transport()
    {
        GlobalInit();
        m_multi = curl_multi_init();
        m_easy = curl_easy_init();
    }
    ~Transport()
    {
        if (m_easy)
            curl_easy_cleanup(m_easy);
        if (m_multi)
            curl_multi_cleanup(m_multi);
    }
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    // Either init may return null; Fetch then reports that the transport could not be set up.
    bool Usable() const { return m_multi && m_easy; }
    CURL* Easy() { return m_easy; }
    CURLM* Multi() { return m_multi; }
    // Thread-safe: ends a wait of the transfer now running.
    void WakeUp()
    {
        if (m_multi)
            curl_multi_wakeup(m_multi);
    }

private:
    CURLM* m_multi = nullptr;
    CURL* m_easy = nullptr;
};

namespace {

// Per-fetch state passed to WriteBody through CURLOPT_WRITEDATA; it lives on Fetch's stack for the
// whole transfer.
struct WriteState {
    CURL* easy;
    std::vector<char>* body;
    std::size_t limit;
    const std::atomic<bool>* cancel;
    // Every body byte of the fetch, kept or not, counts against the limit: the
    // endless body of an error reply is as much a fault as that of a 200.
    std::size_t received = 0;
    bool tooLarge = false;
};

// Keeps only the body of a 200 reply; the bodies of authentication challenges
// and error replies are dropped. Returning less than offered ends the transfer.
std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* state = static_cast<WriteState*>(user);
    const std::size_t length = size * count;
    // A cancel also ends the transfer from inside the callback, not only between polls.
    if (state->cancel->load())
        return 0;
    // Written as limit - received because received never exceeds limit, so the test cannot wrap.
    // With limit 1000 and 900 received, a 200-byte chunk gives 200 > 100 and stops the transfer.
    if (length > state->limit - state->received) {
        state->tooLarge = true;
        return 0;
    }
    state->received += length;
    long status = 0;
    // The code is read for each chunk, so bodies of redirects and 401 challenges are counted but
    // not kept.
    curl_easy_getinfo(state->easy, CURLINFO_RESPONSE_CODE, &status);
    if (status == 200)
        state->body->insert(state->body->end(), data, data + length);
    return length;
}

// The TLS codes that share one message in TransportMessage.
bool IsTlsFailure(CURLcode code)
{
    switch (code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CLIENTCERT:
        return true;
    default:
        return false;
    }
}

// What the user reads for a transport error: our own text, in the user's
// language, with the host the transfer went to. Codes without a text of their
// own keep the transport's (English) description after ours.
std::string TransportMessage(CURLcode code, const std::string& host, bool connected, const std::string& detail)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return util::FormatText(Tr("Could not resolve host %s"), {host});
    case CURLE_COULDNT_CONNECT:
        return util::FormatText(Tr("Could not connect to %s"), {host});
    // connected is true when libcurl measured a connect time; it picks the stall text over the
    // connect text.
    case CURLE_OPERATION_TIMEDOUT:
        // Both the connect time-out and the stall limit end here.
        return util::FormatText(Tr(connected ? "The transfer from %s stalled" : "Connecting to %s timed out"), {host});
    case CURLE_PEER_FAILED_VERIFICATION:
        return util::FormatText(Tr("The certificate of %s is not valid"), {host});
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
        return util::FormatText(Tr("The connection to %s ended before the reply was complete"), {host});
    case CURLE_TOO_MANY_REDIRECTS:
        return util::FormatText(Tr("%s redirects too often"), {host});
    case CURLE_UNSUPPORTED_PROTOCOL:
        return Tr("The address is neither http nor https");
    default:
        break;
    }
    if (IsTlsFailure(code))
        return util::FormatText(Tr("The secure connection to %s failed"), {host});
    return util::FormatText(Tr("The transfer from %s failed: %s"), {host, detail});
}

// A body that trickles in just fast enough to pass the stall limit would keep a
// worker (and the update lock) for hours: once the stall time has passed, the
// fetch must have averaged kMinAverageBytesPerSecond since it began.
bool TooSlow(std::chrono::steady_clock::time_point started, std::size_t received, long stallSeconds)
{
    // Before stallSeconds have passed this is never true; after 60 s the fetch needs at least 60 ×
    // kMinAverageBytesPerSecond bytes.
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (elapsed < static_cast<double>(stallSeconds))
        return false;
    return static_cast<double>(received) < elapsed * static_cast<double>(CHttpFetcher::kMinAverageBytesPerSecond);
}

}

CHttpFetcher::CHttpFetcher(std::string agent)
    : m_agent(std::move(agent))
    , m_transport(std::make_unique<Transport>())
{
    // Registers the fetch messages with the global translator, so Tr finds them.
    app::RegisterFetchTexts(app::CTranslator::Global());
}

CHttpFetcher::~CHttpFetcher()
{
    // The flag is set first, so no worker calls back and StartFetch refuses new fetches.
    RequestCancel();
    // A worker's callback may still start one more fetch before it sees the
    // cancel; StartFetch refuses under the same lock once the flag is set, so
    // this ends after at most two rounds.
    for (;;) {
        // The list is swapped under the lock and joined outside it, so a finishing worker's
        // callback can enter StartFetch without blocking on m_workersMutex.
        std::vector<std::unique_ptr<Worker>> workers;
        {
            std::lock_guard lock(m_workersMutex);
            workers.swap(m_workers);
        }
        if (workers.empty())
            break;
        for (auto& worker : workers) {
            if (worker->thread.joinable())
                worker->thread.join();
        }
    }
}

void CHttpFetcher::SetCredentials(std::string userName, std::string password)
{
    std::lock_guard lock(m_settingsMutex);
    m_userName = std::move(userName);
    m_password = std::move(password);
}

void CHttpFetcher::SetBodyLimit(std::size_t bytes)
{
    std::lock_guard lock(m_settingsMutex);
    m_bodyLimit = bytes;
}

// libcurl gets both values in seconds; stallSeconds also sets when TooSlow starts checking.
void CHttpFetcher::SetTimeouts(long connectSeconds, long stallSeconds)
{
    std::lock_guard lock(m_settingsMutex);
    m_connectSeconds = connectSeconds;
    m_stallSeconds = stallSeconds;
}

std::string CHttpFetcher::GetLastError() const
{
    std::lock_guard lock(m_settingsMutex);
    // Returned as a copy under the lock, because StartFetch may write it from a worker's callback.
    return m_lastError;
}

void CHttpFetcher::RequestCancel()
{
    // Nothing resets the flag, so after a cancel StartFetch always returns false.
    m_cancel.store(true);
    // Wakes a curl_multi_poll that would otherwise sleep for up to a second.
    m_transport->WakeUp();
}

bool CHttpFetcher::StartFetch(const std::string& url, Callback callback)
{
    if (m_cancel.load())
        return false;
    auto job = std::make_shared<Job>();
    {
        std::lock_guard lock(m_settingsMutex);
        *job = Job{url, m_userName, m_password, m_bodyLimit, m_connectSeconds, m_stallSeconds};
    }
    try {
        std::lock_guard lock(m_recordsMutex);
        // A repeated URL reuses its record: the flags are cleared and the new callback replaces
        // the old one. The old body stays until RunWorker overwrites it.
        std::unique_ptr<Record>& record = m_records[url];
        if (!record)
            record = std::make_unique<Record>();
        record->succeeded = false;
        record->failed = false;
        record->callback = std::move(callback);
    } catch (const std::bad_alloc&) {
        std::lock_guard lock(m_settingsMutex);
        m_lastError = "Memory Error!";
        return false;
    }

    std::lock_guard lock(m_workersMutex);
    // Checked again under the lock the destructor takes, so no worker starts after the
    // destructor's last swap has found none.
    if (m_cancel.load())
        return false;
    // Joins workers that have already set done, so the list does not keep growing with finished
    // threads.
    ReapFinishedWorkers();
    try {
        auto worker = std::make_unique<Worker>();
        Worker* raw = worker.get();
        // The Worker is listed before its thread starts, so the raw pointer is valid inside it. If
        // std::thread throws, DropUnstartedWorker removes this entry.
        m_workers.push_back(std::move(worker));
        // The lambda holds the Job by shared_ptr, which keeps it alive for the thread.
        raw->thread = std::thread([this, job, raw] {
            RunWorker(job);
            raw->done.store(true);
        });
    } catch (const std::system_error&) {
        DropUnstartedWorker();
        std::lock_guard settings(m_settingsMutex);
        m_lastError = "Could not start thread!";
        return false;
    } catch (const std::bad_alloc&) {
        DropUnstartedWorker();
        std::lock_guard settings(m_settingsMutex);
        m_lastError = "Memory Error!";
        return false;
    }
    return true;
}

void CHttpFetcher::ReapFinishedWorkers()
{
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if ((*it)->done.load()) {
            (*it)->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}

void CHttpFetcher::DropUnstartedWorker()
{
    // Only the last entry can be unstarted, because it was just pushed under the same lock.
    if (!m_workers.empty() && !m_workers.back()->thread.joinable())
        m_workers.pop_back();
}

void CHttpFetcher::RunWorker(const std::shared_ptr<Job>& job)
{
    // A cancel before or during the transfer leaves the record with both flags false and calls no
    // callback.
    if (m_cancel.load())
        return;
    std::vector<char> body;
    std::string message;
    const bool ok = Fetch(*job, body, message);
    if (m_cancel.load())
        return;

    Callback callback;
    {
        std::lock_guard lock(m_recordsMutex);
        auto it = m_records.find(job->url);
        if (it == m_records.end())
            return;
        Record& record = *it->second;
        record.succeeded = ok;
        record.failed = !ok;
        record.body = std::move(body);
        record.message = std::move(message);
        // The callback is copied and called outside m_recordsMutex, so it may call GetResult or
        // StartFetch itself.
        callback = record.callback;
    }
    if (callback && !m_cancel.load())
        callback(job->url, ok ? 0 : 1);
}

bool CHttpFetcher::Fetch(const Job& job, std::vector<char>& body, std::string& message)
{
    std::string canonical;
    if (!CanonicalizeUrl(job.url, canonical)) {
        message = util::FormatText(Tr("The address is empty or longer than %d characters"),
                                   {std::to_string(kMaxUrlLength)});
        return false;
    }

    // One transfer at a time: all workers share the single easy handle, so parallel fetches wait
    // here.
    std::lock_guard transferLock(m_transferMutex);
    if (!m_transport->Usable()) {
        message = Tr("The HTTP transport could not be set up");
        return false;
    }
    CURL* easy = m_transport->Easy();
    CURLM* multi = m_transport->Multi();
    // The reset clears every option of the previous fetch, credentials included, while libcurl
    // keeps its open connections.
    curl_easy_reset(easy);

    // libcurl writes its own failure text here; the buffer must outlive the transfer.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    WriteState state{easy, &body, job.bodyLimit, &m_cancel};
    // The list is freed only after the handle has left the multi handle, because libcurl uses it
    // during the transfer.
    curl_slist* headers = curl_slist_append(nullptr, "Accept: text/*, image/*");

    curl_easy_setopt(easy, CURLOPT_URL, canonical.c_str());
    curl_easy_setopt(easy, CURLOPT_USERAGENT, m_agent.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    // Only http and https, for redirect targets too; any other scheme gives
    // CURLE_UNSUPPORTED_PROTOCOL.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(kMaxRedirects));
    // No signals, as libcurl requires in a program with several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // A cancel must not wait for a host name lookup that hangs: the lookup's
    // thread is left to end by itself.
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, job.connectSeconds);
    // Less than 1 byte per second for stallSeconds ends the transfer with
    // CURLE_OPERATION_TIMEDOUT; TooSlow adds the average-rate check.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, job.stallSeconds);
    // libcurl also checks a size the server announces against the limit, failing with
    // CURLE_FILESIZE_EXCEEDED.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.bodyLimit));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &state);
    if (!job.userName.empty() || !job.password.empty()) {
        // Offered only on the server's challenge, never sent unasked.
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC | CURLAUTH_DIGEST));
        if (!job.userName.empty())
            curl_easy_setopt(easy, CURLOPT_USERNAME, job.userName.c_str());
        if (!job.password.empty())
            curl_easy_setopt(easy, CURLOPT_PASSWORD, job.password.c_str());
    }

    CURLcode result = CURLE_OK;
    bool finished = false;
    bool tooSlow = false;
    const auto started = std::chrono::steady_clock::now();
    // If the handle cannot join the multi handle, no transfer happens and the failure appears as
    // CURLE_FAILED_INIT.
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        result = CURLE_FAILED_INIT;
        finished = true;
    }
    // Each round checks the rate, lets libcurl work and collects a finished message. It then
    // sleeps in curl_multi_poll for up to a second, or until WakeUp.
    while (!finished && !m_cancel.load()) {
        if (TooSlow(started, state.received, job.stallSeconds)) {
            // Nothing at all is a stall, as the transport would report it.
            if (state.received == 0)
                result = CURLE_OPERATION_TIMEDOUT;
            else
                tooSlow = true;
            break;
        }
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            // Only the DONE message for this handle counts; its result is the transfer's CURLcode.
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
                result = msg->data.result;
                finished = true;
            }
        }
        // If running reaches 0 without a DONE message, finished stays false; this becomes
        // CURLE_RECV_ERROR further down.
        if (finished || running == 0)
            break;
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    const char* effectiveUrl = nullptr;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effectiveUrl);
    // Messages name the host of the last URL after redirects, or of the canonical address when
    // libcurl gives none.
    const std::string host = HostOf(effectiveUrl ? effectiveUrl : canonical);
    curl_off_t connectMicroseconds = 0;
    // A nonzero connect time means a connection was made; TransportMessage uses it to tell a stall
    // from a connect time-out.
    curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connectMicroseconds);
    // The handle must leave the multi handle before the next fetch can add it again.
    curl_multi_remove_handle(multi, easy);
    curl_slist_free_all(headers);

    if (m_cancel.load())
        return false; // dropped by the worker: no record change, no callback
    // The callback's own limit and libcurl's size check give the same message.
    if (state.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        body.clear();
        message = util::FormatText(Tr("The reply is larger than %s bytes"), {std::to_string(job.bodyLimit)});
        return false;
    }
    if (tooSlow) {
        body.clear();
        message = util::FormatText(Tr("The transfer from %s is too slow"), {host});
        return false;
    }
    // A transfer that ended without a result code counts as a receive error.
    if (!finished && result == CURLE_OK)
        result = CURLE_RECV_ERROR;
    if (result != CURLE_OK) {
        body.clear();
        std::string detail = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
        // Trailing line breaks in libcurl's text are cut so the message stays on one line.
        while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r'))
            detail.pop_back();
        message = TransportMessage(result, host, connectMicroseconds > 0, detail);
        return false;
    }
    // A completed transfer with any status other than 200 fails with the status text; WriteBody
    // never kept its body.
    if (status != 200) {
        body.clear();
        message = StatusMessage(status);
        return false;
    }
    // The trailing zero lets callers use the body as a C string; it is included in the size they
    // get.
    body.push_back('\0');
    return true;
}

bool CHttpFetcher::GetResult(const std::string& url, std::vector<char>& out) const
{
    std::lock_guard lock(m_recordsMutex);
    auto it = m_records.find(url);
    if (it == m_records.end())
        return false;
    try {
        const Record& record = *it->second;
        // A failed record gives its message in place of a body; the return value alone does not
        // tell which one the caller got.
        if (record.failed)
            out.assign(record.message.begin(), record.message.end());
        else
            out = record.body;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool CHttpFetcher::TakeResult(const std::string& url, std::vector<char>& out)
{
    std::lock_guard lock(m_recordsMutex);
    auto it = m_records.find(url);
    if (it == m_records.end())
        return false;
    Record& record = *it->second;
    if (record.failed) {
        out.assign(record.message.begin(), record.message.end());
    } else {
        // Moves the body out and leaves the record empty, so a second TakeResult after a success
        // still returns true but with an empty vector.
        out = std::move(record.body);
        record.body = {};
    }
    return true;
}

bool CHttpFetcher::Succeeded(const std::string& url) const
{
    std::lock_guard lock(m_recordsMutex);
    auto it = m_records.find(url);
    // False for an unknown URL, and also for one whose fetch is running or has failed.
    return it != m_records.end() && it->second->succeeded;
}

}
