/*
 * Drives the HTTP fetcher end to end against two local servers. A content server over a temporary
 * folder serves real files behind credentials, and a fault server answers per route with replies,
 * cuts, stalls, trickles or redirects. Each test starts fetches, waits for the completion
 * callbacks through FetchWaiter, then reads the stored result: the body followed by a zero byte,
 * or the failure message. Names ending in .invalid resolve through the test program's own
 * getaddrinfo, so lookup failures and a hanging lookup need no network.
 */
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "FetchWaiter.h"
#include "HangingLookup.h"
#include "online/CHttpFetcher.h"
#include "support/ContentServer.h"
#include "support/FaultServer.h"
#include "support/TempDir.h"

using online::CHttpFetcher;
using onlinetest::FetchWaiter;
using onlinetest::ResultText;
using testsupport::FaultServer;

namespace {

// The fetcher sends this text unchanged as the User-Agent value, its own prefix included, as
// SendsTheAgentAndOneAcceptLine checks.
constexpr const char* kAgent = "User-Agent: Velmora/1.0 (www.velmora.example)";

// The reference content server over a small content folder.
class HttpFetcherNginxTest : public testing::Test {
protected:
    // The folder is filled before the server starts. empty.jpg gives a zero-length 200 reply, and
    // the name with a space checks escaping. big.jpg's 300000 bytes exceed the 100000 limit one
    // test sets but fit the default limit.
    HttpFetcherNginxTest()
    {
        std::filesystem::create_directories(m_content.file("bss/2004"));
        testsupport::WriteFile(m_content.file("bss/2004/empty.jpg"), "");
        testsupport::WriteFile(m_content.file("bss/2004/a b.jpg"), "with a space");
        testsupport::WriteFile(m_content.file("bss/2004/big.jpg"), std::string(300000, 'b'));
        testsupport::WriteFile(m_content.file("news-en.xml"), "<FEED>english</FEED>");
        m_server = std::make_unique<testsupport::ContentServer>(m_content.path());
    }
    // Every picture address lies under bss/2004 below the server's base address.
    std::string Picture(const std::string& name) const { return m_server->BaseUrl() + "/bss/2004/" + name; }

    testsupport::TempDir m_content;
    std::unique_ptr<testsupport::ContentServer> m_server;
};

// Starts one fetch, waits for its single callback and returns the stored result as text; `failed`
// receives the callback's flag. A function returning a value cannot use ASSERT, so these checks
// are EXPECTs.
std::string FetchOnce(CHttpFetcher& fetcher, const std::string& url, int* failed = nullptr)
{
    FetchWaiter waiter;
    EXPECT_TRUE(fetcher.StartFetch(url, waiter.Callback()));
    EXPECT_TRUE(waiter.WaitFor());
    if (failed)
        *failed = waiter.Completions().at(0).failed;
    return ResultText(fetcher, url);
}

}

// A failed fetch's result is its message, without a terminating zero (28 bytes
// for a 404); an empty 200 reply is one zero byte.
TEST_F(HttpFetcherNginxTest, ResultIsTheMessageOrTheBodyWithItsZero)
{
    struct Case {
        const char* name;
        int failed;
        std::string result;
    };
    const Case cases[] = {
        {"missing.jpg", 1, "HttpQueryInfo returned [404]"},
        {"empty.jpg", 0, std::string(1, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHttpFetcher fetcher(kAgent);
        fetcher.SetCredentials("jfgyvw", "wexlorbi");
        int failed = -1;
        EXPECT_EQ(FetchOnce(fetcher, Picture(c.name), &failed), c.result);
        EXPECT_EQ(failed, c.failed);
        // Succeeded agrees with the flag the callback reported for the same address.
        EXPECT_EQ(fetcher.Succeeded(Picture(c.name)), c.failed == 0);
    }
}

TEST_F(HttpFetcherNginxTest, CredentialsAreOfferedWhenTheServerAsks)
{
    struct Case {
        const char* user;
        const char* password;
        int failed;
        const char* text;
    };
    // An empty user and a wrong password are both refused with 401; only the matching pair reaches
    // the body.
    const Case cases[] = {
        {"", "", 1, "HttpQueryInfo returned [401]"},
        {"jfgyvw", "wrong", 1, "HttpQueryInfo returned [401]"},
        {"zandoro", "Qm4RtY8wZp2LxN7c", 1, "HttpQueryInfo returned [401]"}, // the list account is not the picture account
        {"jfgyvw", "wexlorbi", 0, "with a space"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + ":" + c.password);
        CHttpFetcher fetcher(kAgent);
        fetcher.SetCredentials(c.user, c.password);
        int failed = -1;
        // The space in the name is escaped on the way.
        std::string text = FetchOnce(fetcher, Picture("a b.jpg"), &failed);
        // A successful result ends in its zero byte; c_str() cuts the text there so it compares
        // with the plain body. A failure message has no zero to cut.
        if (!failed)
            text = text.c_str();
        EXPECT_EQ(failed, c.failed);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(HttpFetcherNginxTest, SecondFetchOfTheSameAddressReplacesBodyAndCallback)
{
    CHttpFetcher fetcher(kAgent);
    fetcher.SetCredentials("jfgyvw", "wexlorbi");
    const std::string url = Picture("empty.jpg");
    EXPECT_EQ(FetchOnce(fetcher, url), std::string(1, '\0'));
    // The file changes between fetches. The result can be exactly this text plus its zero only if
    // the stored body was replaced, not kept or appended to.
    testsupport::WriteFile(m_content.file("bss/2004/empty.jpg"), "now full");

    FetchWaiter first;
    FetchWaiter second;
    ASSERT_TRUE(fetcher.StartFetch(url, second.Callback()));
    ASSERT_TRUE(second.WaitFor());
    EXPECT_TRUE(first.Completions().empty());
    EXPECT_EQ(ResultText(fetcher, url), std::string("now full") + '\0');
}

TEST_F(HttpFetcherNginxTest, TakeResultLeavesNoBodyBehind)
{
    CHttpFetcher fetcher(kAgent);
    fetcher.SetCredentials("jfgyvw", "wexlorbi");
    const std::string url = Picture("big.jpg");
    // TakeResult moves the body out: 300000 bytes plus the terminating zero make 300001. A later
    // GetResult still finds the record, but empty.
    FetchOnce(fetcher, url);
    std::vector<char> body;
    ASSERT_TRUE(fetcher.TakeResult(url, body));
    EXPECT_EQ(body.size(), 300001u);
    std::vector<char> after;
    ASSERT_TRUE(fetcher.GetResult(url, after));
    EXPECT_TRUE(after.empty());
}

TEST_F(HttpFetcherNginxTest, BodyAboveTheLimitFailsWithAClearMessage)
{
    CHttpFetcher fetcher(kAgent);
    fetcher.SetCredentials("jfgyvw", "wexlorbi");
    // 100000 is below the file's 300000 bytes, so the transfer stops and the message names the
    // limit.
    fetcher.SetBodyLimit(100000);
    int failed = -1;
    EXPECT_EQ(FetchOnce(fetcher, Picture("big.jpg"), &failed), "The reply is larger than 100000 bytes");
    EXPECT_EQ(failed, 1);
}

TEST_F(HttpFetcherNginxTest, CancelledFetcherStartsNothing)
{
    CHttpFetcher fetcher(kAgent);
    // After an early cancel StartFetch refuses, and neither a record nor a callback appears for
    // the address.
    fetcher.RequestCancel();
    FetchWaiter waiter;
    EXPECT_FALSE(fetcher.StartFetch(Picture("empty.jpg"), waiter.Callback()));
    std::vector<char> bytes;
    EXPECT_FALSE(fetcher.GetResult(Picture("empty.jpg"), bytes));
    EXPECT_TRUE(waiter.Completions().empty());
}

TEST(HttpFetcherTest, SendsTheAgentAndOneAcceptLine)
{
    FaultServer server;
    server.SetRoute("/feed", {FaultServer::Kind::Reply, 200, "", "ok"});
    CHttpFetcher fetcher(kAgent);
    FetchOnce(fetcher, server.BaseUrl() + "/feed");
    const std::string request = server.LastRequest("/feed");
    EXPECT_NE(request.find("\r\nUser-Agent: User-Agent: Velmora/1.0 (www.velmora.example)\r\n"), std::string::npos)
        << request;
    EXPECT_NE(request.find("\r\nAccept: text/*, image/*"), std::string::npos) << request;
    // No credentials were set, so no Authorization header may appear.
    EXPECT_EQ(request.find("Authorization"), std::string::npos) << request;
}

// Faults of a hostile or broken server: each ends the fetch with our own message,
// naming the host, and no body. Every body byte counts against the limit, that of
// an error reply too, and a body that trickles in just above the stall limit is
// dropped once the stall time has passed.
TEST(HttpFetcherTest, HostileRepliesFailWithAMessage)
{
    FaultServer server;
    server.SetRoute("/cut", {FaultServer::Kind::Cut, 200, "", std::string(1000, 'c'), 100000});
    // No byte after the headers: the stall limit counts from there.
    server.SetRoute("/stall", {FaultServer::Kind::Stall, 200, "", "", 1000});
    server.SetRoute("/endless", {FaultServer::Kind::Endless, 200, "", "", 0});
    server.SetRoute("/endless-404", {FaultServer::Kind::Endless, 404, "", "", 0});
    server.SetRoute("/trickle", {FaultServer::Kind::Trickle, 200, "", std::string(40, 't'), 0});
    // Redirects to file and ftp addresses fail with the same message as a direct file address.
    server.SetRoute("/to-file", {FaultServer::Kind::Reply, 302, "Location: file:///etc/passwd\r\n", ""});
    // This route redirects to itself without end, so only the fetcher's own redirect count stops
    // it.
    server.SetRoute("/loop", {FaultServer::Kind::Reply, 302, "Location: /loop\r\n", ""});
    server.SetRoute("/to-ftp", {FaultServer::Kind::Reply, 301, "Location: ftp://127.0.0.1/x\r\n", ""});

    struct Case {
        std::string url;
        std::string message;
    };
    const std::string base = server.BaseUrl();
    const Case cases[] = {
        {base + "/cut", "The connection to 127.0.0.1 ended before the reply was complete"},
        {base + "/stall", "The transfer from 127.0.0.1 stalled"},
        {base + "/endless", "The reply is larger than 1048576 bytes"},
        {base + "/endless-404", "The reply is larger than 1048576 bytes"},
        {base + "/trickle", "The transfer from 127.0.0.1 is too slow"},
        {base + "/to-file", "The address is neither http nor https"},
        {base + "/loop", "127.0.0.1 redirects too often"},
        {base + "/to-ftp", "The address is neither http nor https"},
        {"http://nowhere.invalid/feed", "Could not resolve host nowhere.invalid"},
        {"file:///etc/passwd", "The address is neither http nor https"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        CHttpFetcher fetcher(kAgent);
        // 1 << 20 is 1048576, the figure both endless routes report; the short timeouts keep the
        // stall and trickle cases brief.
        fetcher.SetBodyLimit(1 << 20);
        fetcher.SetTimeouts(5, 1);
        int failed = -1;
        EXPECT_EQ(FetchOnce(fetcher, c.url, &failed), c.message);
        EXPECT_EQ(failed, 1);
    }
    EXPECT_EQ(server.Requests("/loop"), 6); // the first request and five redirects
}

// What a German user reads: the twins of our texts, with the host kept.
TEST(HttpFetcherTest, TransportErrorsSpeakTheUsersLanguage)
{
    FaultServer server;
    // A port that nobody listens on: the server's, after it is gone.
    std::string closed;
    {
        FaultServer gone;
        closed = gone.BaseUrl();
    }
    struct Case {
        std::string url;
        std::string english;
        std::string german;
    };
    const Case cases[] = {
        {"http://nowhere.invalid/", "Could not resolve host nowhere.invalid",
         "Der Rechner nowhere.invalid wurde nicht gefunden"},
        {closed + "/", "Could not connect to 127.0.0.1", "Keine Verbindung zu 127.0.0.1 m\xF6glich"},
        {server.BaseUrl() + "/missing", "HttpQueryInfo returned [404]", "Der Server antwortete mit Status [404]"},
    };
    for (const char* language : {"en", "de"}) {
        setenv("LANGUAGE", language, 1);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(language) + " " + c.url);
            CHttpFetcher fetcher(kAgent);
            EXPECT_EQ(FetchOnce(fetcher, c.url), std::string(language) == "de" ? c.german : c.english);
        }
    }
    // The language goes back to English, so later tests in the same program read English messages.
    setenv("LANGUAGE", "en", 1);
}

// A host name lookup that hangs (a dead name server) must not hold up a cancel:
// the fetcher is gone while the lookup still blocks.
TEST(HttpFetcherTest, CancelDoesNotWaitForAHangingLookup)
{
    FetchWaiter waiter;
    {
        CHttpFetcher fetcher(kAgent);
        ASSERT_TRUE(fetcher.StartFetch("http://hang.invalid/feed", waiter.Callback()));
        ASSERT_TRUE(onlinetest::HangingLookup::WaitUntilEntered());
        fetcher.RequestCancel();
    }
    // The fetcher is already destroyed here while the lookup still blocks, so its destructor did
    // not wait for the lookup to return.
    EXPECT_TRUE(onlinetest::HangingLookup::IsBlocking()) << "the destructor waited for the lookup";
    // Ends the blocked lookup, which then fails as unknown; the cancelled fetch still produces no
    // callback.
    onlinetest::HangingLookup::Release();
    EXPECT_TRUE(waiter.Completions().empty());
}

// A transfer that waits for a body the server never sends ends at once, without
// a callback, whether cancelled first or only destroyed; the destructor's wait for
// the worker returning is the proof that the transfer ended.
TEST(HttpFetcherTest, CancelOrDestructionStopsAStalledBody)
{
    FaultServer server;
    server.SetRoute("/stall", {FaultServer::Kind::Stall, 200, "", "0123456789", 1000});
    for (const bool cancelFirst : {true, false}) {
        SCOPED_TRACE(cancelFirst ? "cancel, then destroy" : "destroy");
        FetchWaiter waiter;
        {
            const int before = server.Requests("/stall");
            CHttpFetcher fetcher(kAgent);
            ASSERT_TRUE(fetcher.StartFetch(server.BaseUrl() + "/stall", waiter.Callback()));
            // Polling the server's request count ensures the fetch is waiting for the body before
            // it is cancelled or destroyed.
            while (server.Requests("/stall") == before)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (cancelFirst) {
                fetcher.RequestCancel();
                FetchWaiter late;
                // Once cancelled, the fetcher refuses any new fetch.
                EXPECT_FALSE(fetcher.StartFetch(server.BaseUrl() + "/stall", late.Callback()));
            }
        }
        EXPECT_TRUE(waiter.Completions().empty());
    }
}

TEST(HttpFetcherTest, CallbackMayStartTheNextFetch)
{
    FaultServer server;
    server.SetRoute("/one", {FaultServer::Kind::Reply, 200, "", "1"});
    server.SetRoute("/two", {FaultServer::Kind::Reply, 200, "", "2"});
    CHttpFetcher fetcher(kAgent);
    FetchWaiter waiter;
    auto collect = waiter.Callback();
    const std::string two = server.BaseUrl() + "/two";
    // StartFetch is called on the same fetcher from inside a completion callback. collect records
    // /one only after /two has started, and WaitFor(2) needs both completions.
    ASSERT_TRUE(fetcher.StartFetch(server.BaseUrl() + "/one", [&](const std::string& url, int failed) {
        EXPECT_TRUE(fetcher.StartFetch(two, collect));
        collect(url, failed);
    }));
    ASSERT_TRUE(waiter.WaitFor(2));
    // /two's one-byte body followed by the terminating zero.
    EXPECT_EQ(ResultText(fetcher, two), std::string("2") + '\0');
}
