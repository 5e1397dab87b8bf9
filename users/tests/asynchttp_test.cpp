/*
 * Runs asynchronous HTTPS requests against loopback ports that stay silent or refuse, so no
 * outside server is needed. A request works on its own thread, while its completion arrives
 * through the message queue; a test therefore has to deliver messages while it waits. The caller
 * gives a request up with Release, but the object lives on until its thread has ended, which the
 * tests follow through LiveCount. The queue, the terminating flag and the live requests are shared
 * by all tests, so each must leave them settled.
 */
#include "users/asynchttp.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>

#include "core/sysinfo.h"
#include "platform/langtexts.h"
#include "platform/messages.h"
#include "users/tests/fakecloud.h"

namespace {

// A loopback port that takes connections (the kernel's backlog) and never
// answers: the TLS handshake waits until aborted or timed out.
class SilentPort {
public:
    // ListenLoopback returns the socket and fills in port, from which the tests build their URL.
    // The socket stays open as long as the object lives.
    SilentPort() { m_fd = FakeCloud::ListenLoopback(port); }
    ~SilentPort() { ::close(m_fd); }
    int port = 0;

private:
    int m_fd = -1;
};

// A port nothing listens on.
int ClosedPort()
{
    SilentPort taken;
    return taken.port;   // closed again when it goes out of scope
}

std::string Url(int port) { return "https://127.0.0.1:" + std::to_string(port) + "/api/1.0"; }

struct Outcome {
    int done = 0;
    int progress = 0;
};

// Starts a POST and hands the request to the caller, who must release it. The callbacks hold a
// reference to outcome, so it has to outlive any delivery that can still call them.
tAsyncHTTPSend* StartRequest(const std::string& url, Outcome& outcome, int timeoutMs = 60000,
                             std::string proxyHost = {}, std::string proxyPort = {})
{
    auto http = std::make_unique<tHTTPClient>();
    http->ContentType = "text/xml";
    http->KeepAlive = false;
    http->TimeoutMs = timeoutMs;
    http->ProxyHost = std::move(proxyHost);
    http->ProxyPort = std::move(proxyPort);
    std::string body = Webconnect::BuildRequestXml(Webconnect::wmCheckAccount, "a", "b", "c", "");
    http->Document.Write(body.data(), body.size());
    tAsyncHTTPSend* request = tAsyncHTTPSend::Create(std::move(http), "POST", url);
    // The callbacks are set before Start, because the request can fail at once on its own thread.
    request->OnDone = [&outcome](tAsyncHTTPSend&) { ++outcome.done; };
    request->OnProgress = [&outcome](tAsyncHTTPSend&) { ++outcome.progress; };
    request->Start();
    return request;
}

// Delivers posted messages until the condition holds (bounded; not a timing check).
template <typename Condition>
bool DeliverUntil(Condition condition)
{
    // At most 3000 rounds of 10 ms, about 30 seconds, far above the short timeouts the tests wait
    // for.
    for (int i = 0; i < 3000 && !condition(); ++i) {
        Messages::DefaultQueue().Deliver();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One more delivery handles messages posted since the last round, then the condition is read
    // afresh.
    Messages::DefaultQueue().Deliver();
    return condition();
}

class AsyncHTTPTest : public ::testing::Test {
protected:
    // The flag is program-wide and one test sets it, so it is reset on both sides of each test.
    AsyncHTTPTest() { AsyncHTTP::SetTerminating(false); }
    ~AsyncHTTPTest() override
    {
        // Delivers what is still queued, so that the next test does not receive it.
        Messages::DefaultQueue().Deliver();
        AsyncHTTP::SetTerminating(false);
    }
};

}   // namespace

TEST_F(AsyncHTTPTest, UserAgentNamesEditionVersionAndSystem)
{
    AsyncHTTP::SetEditionGetter([] { return 2; });
    std::string agent = AsyncHTTP::UserAgent();
    AsyncHTTP::SetEditionGetter(nullptr);
    // Searching backwards from position 0 can only match at the start, so this is a prefix check.
    // The rest depends on the machine and is left open up to the closing bracket.
    EXPECT_EQ(agent.rfind("Cantorix Mentor 6.2.656 (Linux", 0), 0u) << agent;
    EXPECT_EQ(agent.back(), ')');
}

// Failures that never reach a reply all become weNoConnection with the CURLcode.
TEST_F(AsyncHTTPTest, TransportFailuresAreNoConnection)
{
    SilentPort silent;
    struct Case {
        const char* name;
        std::string url;
        int timeoutMs;
        int curlCode;
        const char* text;
    };
    const LangTexts::ScopedLangTexts texts;
    // Three different texts, so that the comparison below shows which one was picked for the
    // error.
    SetLangText(9260, "refused");
    SetLangText(9262, "timed out");
    SetLangText(9266, "failed");
    // The codes are libcurl's: 1 is an unsupported protocol, 7 a failed connection, 28 a timeout.
    // Plain http ends with 1 even though its port is listening, so it is turned down before any
    // connection. Only the silent server needs a short timeout.
    const Case cases[] = {
        {"plain http refused", "http://127.0.0.1:" + std::to_string(silent.port) + "/api/1.0", 60000, 1, "failed"},
        {"nothing listens", Url(ClosedPort()), 60000, 7, "refused"},
        {"server never answers", Url(silent.port), 300, 28, "timed out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome;
        tAsyncHTTPSend* request = StartRequest(c.url, outcome, c.timeoutMs);
        ASSERT_TRUE(DeliverUntil([&] { return outcome.done == 1; }));
        EXPECT_TRUE(request->Terminated());
        EXPECT_EQ(request->HTTP().LastError, c.curlCode);
        std::string text;
        EXPECT_EQ(AsyncHTTP::TransportResult(*request, text), weNoConnection);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(outcome.progress, 0);   // nothing moved
        // Read after the completion, so the drop by one can be put down to Release.
        std::size_t before = AsyncHTTP::LiveCount();
        request->Release();   // after the end: freed at once
        EXPECT_EQ(AsyncHTTP::LiveCount(), before - 1);
    }
}

TEST_F(AsyncHTTPTest, AbortWhileWaitingGivesNoCompletionAndFreesOnThreadEnd)
{
    SilentPort silent;
    std::size_t before = AsyncHTTP::LiveCount();
    Outcome outcome;
    tAsyncHTTPSend* request = StartRequest(Url(silent.port), outcome);
    // Gives the thread time to get into the handshake, so that the abort meets a request that is
    // really waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    request->Abort();
    // The pointer must not be used after this; from here on the test watches only the live count.
    request->Release();   // possibly before the body returns
    ASSERT_TRUE(DeliverUntil([&] { return AsyncHTTP::LiveCount() == before; }));
    EXPECT_EQ(outcome.done, 0);
}

TEST_F(AsyncHTTPTest, ReleaseBeforeTheEndKeepsItAliveUntilTheBodyReturns)
{
    SilentPort silent;
    std::size_t before = AsyncHTTP::LiveCount();
    Outcome outcome;
    // No abort here: the 400 ms timeout is what ends the thread and lets the object go.
    tAsyncHTTPSend* request = StartRequest(Url(silent.port), outcome, 400);
    request->OnDone = nullptr;
    request->Release();
    EXPECT_EQ(AsyncHTTP::LiveCount(), before + 1);
    ASSERT_TRUE(DeliverUntil([&] { return AsyncHTTP::LiveCount() == before; }));
}

TEST_F(AsyncHTTPTest, CompletionSuppressedOnceTerminating)
{
    SilentPort silent;
    Outcome outcome;
    tAsyncHTTPSend* request = StartRequest(Url(silent.port), outcome, 300);
    // Set while the request still waits for its 300 ms timeout, so the completion falls into the
    // terminating phase.
    AsyncHTTP::SetTerminating(true);
    ASSERT_TRUE(DeliverUntil([&] { return request->Terminated(); }));
    // Empties the queue first; otherwise a count of 0 could merely mean that the completion had
    // not been delivered yet.
    DeliverUntil([] { return Messages::DefaultQueue().Pending() == 0; });
    EXPECT_EQ(outcome.done, 0);
    request->Release();
}

TEST_F(AsyncHTTPTest, ShutdownAbortsAndJoinsLiveRequests)
{
    SilentPort silent;
    // An earlier test's released request lives until its thread has wound down.
    ASSERT_TRUE(DeliverUntil([] { return AsyncHTTP::LiveCount() == 0; }));
    Outcome outcome;
    tAsyncHTTPSend* request = StartRequest(Url(silent.port), outcome);
    // The timeout is 60 seconds, so only the abort can end the request this soon. Shutdown returns
    // after the join, which is why the next checks need no waiting.
    AsyncHTTP::Shutdown();
    EXPECT_TRUE(request->Aborted());
    EXPECT_TRUE(request->Terminated());   // joined
    Messages::DefaultQueue().Deliver();
    EXPECT_EQ(outcome.done, 0);
    request->Release();
    // An exact zero is possible only because the test waited for zero before it started.
    EXPECT_EQ(AsyncHTTP::LiveCount(), 0u);
}

TEST_F(AsyncHTTPTest, ServiceClientSettings)
{
    OSCommon::UseSystemProxy = false;
    OSCommon::ProxyHost.clear();
    // A port without a host must not switch a proxy on. The client is only built here and never
    // sent.
    OSCommon::ProxyPort = 8080;
    std::unique_ptr<tHTTPClient> http = AsyncHTTP::PrepareServiceClient("https://x.invalid/api/1.0", "<a/>");
    EXPECT_EQ(http->ContentType, "text/xml");
    EXPECT_FALSE(http->KeepAlive);
    EXPECT_EQ(http->TimeoutMs, 60000);
    EXPECT_EQ(http->ProxyHost, "");
    // The body "<a/>" is 4 bytes long.
    EXPECT_EQ(http->Document.Size(), 4);
}

// An empty proxy host goes direct even when the environment names a proxy;
// a given proxy host is used.
TEST_F(AsyncHTTPTest, ProxyComesOnlyFromTheClient)
{
    SilentPort silent;
    // The two ports give different errors, which shows the route taken: 28 means the silent server
    // was reached, 7 that the dead port was tried.
    int dead = ClosedPort();
    ::setenv("https_proxy", ("http://127.0.0.1:" + std::to_string(dead)).c_str(), 1);
    Outcome direct;
    tAsyncHTTPSend* request = StartRequest(Url(silent.port), direct, 300);
    ASSERT_TRUE(DeliverUntil([&] { return direct.done == 1; }));
    EXPECT_EQ(request->HTTP().LastError, 28);   // reached the silent server, not the dead proxy
    request->Release();
    ::unsetenv("https_proxy");

    Outcome proxied;
    // The environment variable is gone by now, so a 7 can come only from the client's own proxy
    // setting. The longer timeout leaves the refusal time to arrive first.
    request = StartRequest(Url(silent.port), proxied, 2000, "127.0.0.1", std::to_string(dead));
    ASSERT_TRUE(DeliverUntil([&] { return proxied.done == 1; }));
    EXPECT_EQ(request->HTTP().LastError, 7);   // the proxy refused
    request->Release();
}
