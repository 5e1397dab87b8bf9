/*
 * Drives the asynchronous HTTP client against a TLS service on the loopback address and checks how
 * transport results, texts, certificates, proxies and limits come out. Run builds a checkaccount
 * request, starts it and delivers posted messages until the completion callback has filled the
 * caller's Exchange. Where a particular reply matters, the test sets it before Run. The reply body
 * stays inside the request object, so a test releases that object last.
 */
#include "users/asynchttp.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "platform/langtexts.h"
#include "platform/messages.h"
#include "users/tests/fakecloud.h"

namespace {

// The callbacks set in Run hold a reference to this, so it must outlive the exchange. done is a
// count, so two completions delivered in one round fail the check for exactly one.
struct Exchange {
    tAsyncHTTPSend* request = nullptr;
    int done = 0;
    int progress = 0;
    tWebConnectResult result = weNoError;
    std::string text;
};

class AsyncHTTPServiceTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so caFile already names the test CA here.
    AsyncHTTPServiceTest() { ::setenv("CANTORIX_CA_FILE", certificates.caFile.c_str(), 1); }
    ~AsyncHTTPServiceTest() override { ::unsetenv("CANTORIX_CA_FILE"); }

    // Runs one checkaccount exchange to the end.
    void Run(const std::string& url, Exchange& exchange, int timeoutMs = 60000, std::string proxyHost = {},
             std::string proxyPort = {}, std::int64_t maxBody = Webconnect::kMaxReplyBytes)
    {
        auto http = std::make_unique<tHTTPClient>();
        http->ContentType = "text/xml";
        http->KeepAlive = false;
        http->TimeoutMs = timeoutMs;
        http->ProxyHost = std::move(proxyHost);
        http->ProxyPort = std::move(proxyPort);
        http->MaxBodyBytes = maxBody;
        // Kept as a member so that a test can compare the body the service received with the exact
        // bytes sent.
        request = Webconnect::BuildRequestXml(Webconnect::wmCheckAccount, "acc", "ann", "secret", "");
        http->Document.Write(request.data(), request.size());
        // The client moves into the request here, so its settings and the body have to be complete
        // before this line.
        exchange.request = tAsyncHTTPSend::Create(std::move(http), "POST", url);
        exchange.request->OnDone = [&exchange](tAsyncHTTPSend& sender) {
            ++exchange.done;
            exchange.result = AsyncHTTP::TransportResult(sender, exchange.text);
        };
        exchange.request->OnProgress = [&exchange](tAsyncHTTPSend&) { ++exchange.progress; };
        exchange.request->Start();
        // At most 3000 rounds with 10 ms of sleep, so about 30 seconds. That is shorter than the
        // default time-out of 60000 ms, so a stuck exchange ends in the failed check below and not
        // in a time-out result.
        for (int i = 0; i < 3000 && exchange.done == 0; ++i) {
            Messages::DefaultQueue().Deliver();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(exchange.done, 1);
    }

    FakeCloud::tCertificates certificates;
    std::string request;
};

}   // namespace

TEST_F(AsyncHTTPServiceTest, RequestBytesArriveAndTheReplyComesBack)
{
    FakeCloud::tService service(certificates, FakeCloud::tLeaf::Good);
    service.Set({200, "<reply status=\"error\" code=\"103\" message=\"bad\"/>"});
    Exchange exchange;
    Run(service.Url(), exchange);
    // An error reply with status 200 is still a successful transfer; code 103 shows up when the
    // body is parsed below.
    EXPECT_EQ(exchange.result, weNoError) << exchange.text;
    EXPECT_EQ(service.LastBody(), request);
    std::string head = service.LastHead();
    EXPECT_EQ(head.rfind("POST /api/1.0 HTTP/1.1\r\n", 0), 0u) << head;
    EXPECT_NE(head.find("Content-Type: text/xml\r\n"), std::string::npos);
    EXPECT_NE(head.find("Connection: close\r\n"), std::string::npos);
    EXPECT_NE(head.find("User-Agent: " + AsyncHTTP::UserAgent() + "\r\n"), std::string::npos);

    tResponseData response;
    const tMemoryStream& reply = exchange.request->HTTP().Document;
    EXPECT_EQ(Webconnect::ParseResponseXml(reply.Bytes(), response), weInvalidPassword);
    EXPECT_EQ(response.ErrorText, "Error: 103 bad");
    exchange.request->Release();
}

TEST_F(AsyncHTTPServiceTest, StatusAndBrokenTransfers)
{
    const LangTexts::ScopedLangTexts texts;
    SetLangText(9262, "timed out");
    SetLangText(9263, "cut short");
    SetLangText(9267, "server error %s");
    SetLangText(9268, "status %s");
    FakeCloud::tService service(certificates, FakeCloud::tLeaf::Good);
    struct Case {
        const char* name;
        FakeCloud::tBehaviour behaviour;
        int timeoutMs;
        tWebConnectResult result;
        std::string text;
    };
    // The status picks the result: 404 is unknown, 503 an internal server error. The slow case
    // waits 300 ms for a reply held back 1500 ms, and the last one breaks off although its status
    // was 200.
    const Case cases[] = {
        {"404", {404, "<html/>"}, 60000, weUnknownError, "status 404"},
        {"503", {503, ""}, 60000, weInternalServerError, "server error 503"},
        {"slow reply, short time-out", {200, "<reply/>", 1500}, 300, weNoConnection, "timed out"},
        {"closed mid-body after 200", {200, std::string(2000, ' ') + "<reply/>", 0, true}, 60000,
         weNoConnection, "cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.Set(c.behaviour);
        Exchange exchange;
        Run(service.Url(), exchange, c.timeoutMs);
        EXPECT_EQ(exchange.result, c.result);
        EXPECT_EQ(exchange.text, c.text);
        exchange.request->Release();
    }
}

// A server that is not there and one that speaks only TLS 1.1: each said in
// words, with no socket error number.
TEST_F(AsyncHTTPServiceTest, UnreachableAndOutdatedServersAreSaidInWords)
{
    const LangTexts::ScopedLangTexts texts;
    SetLangText(9260, "refused");
    SetLangText(9264, "old TLS");
    SetLangText(9265, "no TLS");
    // ListenLoopback stores the port it got in this variable; closing the returned socket at once
    // leaves a number that refuses connections.
    int port = 0;
    ::close(FakeCloud::ListenLoopback(port));   // a port nothing listens on any more
    Exchange refused;
    Run("https://127.0.0.1:" + std::to_string(port) + "/api/1.0", refused);
    EXPECT_EQ(refused.result, weNoConnection);
    EXPECT_EQ(refused.text, "refused");
    refused.request->Release();

    FakeCloud::tService outdated(certificates, FakeCloud::tLeaf::Good);
    outdated.OfferOnlyTls11();
    Exchange old;
    Run(outdated.Url(), old);
    EXPECT_EQ(old.result, weNoConnection);
    EXPECT_EQ(old.text, "old TLS") << old.request->HTTP().TransportProblem;
    EXPECT_EQ(outdated.LastBody(), "");   // the password never left
    old.request->Release();
}

TEST_F(AsyncHTTPServiceTest, ProgressFollowsATrickledBody)
{
    FakeCloud::tService service(certificates, FakeCloud::tLeaf::Good);
    service.Set({200, "<reply status=\"ok\" datetime=\"1\"/>", 0, false, 40});
    Exchange exchange;
    Run(service.Url(), exchange);
    EXPECT_EQ(exchange.result, weNoError);
    EXPECT_GE(exchange.progress, 2);
    // The whole reply: 6 characters for the opening name, 12 for status, 13 for datetime, both
    // with their leading space, and 2 for the end make 33.
    EXPECT_EQ(exchange.request->HTTP().Document.Size(), 33);
    exchange.request->Release();
}

// Every wrong certificate fails, and so does the right one without the test CA.
TEST_F(AsyncHTTPServiceTest, CertificatesAreAlwaysVerified)
{
    const LangTexts::ScopedLangTexts texts;
    SetLangText(9200, "Not trusted: %s");
    struct Case {
        const char* name;
        FakeCloud::tLeaf leaf;
        bool withCaFile;
    };
    // The first three have one fault each while the test CA is known. The last must stay last: it
    // removes the variable, and nothing in the loop sets it again.
    const Case cases[] = {
        {"other CA", FakeCloud::tLeaf::OtherCA, true},
        {"wrong host", FakeCloud::tLeaf::WrongHost, true},
        {"expired", FakeCloud::tLeaf::Expired, true},
        {"good leaf, system CAs only", FakeCloud::tLeaf::Good, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.withCaFile)
            ::unsetenv("CANTORIX_CA_FILE");
        // The leaf is fixed when the service is built, so each case needs its own.
        FakeCloud::tService service(certificates, c.leaf);
        Exchange exchange;
        Run(service.Url(), exchange);
        EXPECT_EQ(exchange.result, weNoConnection);
        // Said in words with libcurl's account of the failed check, no code.
        EXPECT_TRUE(Webconnect::IsCertificateRefusedText(exchange.text)) << exchange.text;
        EXPECT_NE(exchange.text.find("certificate"), std::string::npos) << exchange.text;
        EXPECT_EQ(exchange.text.find("Socket error"), std::string::npos) << exchange.text;
        EXPECT_EQ(service.LastBody(), "");   // the password never left
        exchange.request->Release();
    }
}

// The client's proxy host is used through CONNECT; an empty one goes direct
// although the environment names a dead proxy.
TEST_F(AsyncHTTPServiceTest, ProxyComesFromTheClientOnly)
{
    FakeCloud::tService service(certificates, FakeCloud::tLeaf::Good);
    FakeCloud::tConnectProxy proxy;
    Exchange viaProxy;
    Run(service.Url(), viaProxy, 60000, "127.0.0.1", std::to_string(proxy.port));
    EXPECT_EQ(viaProxy.result, weNoError) << viaProxy.text;
    EXPECT_EQ(proxy.tunnels.load(), 1);
    // The tunnel is asked for the service's port; the proxy's own port does not appear.
    EXPECT_EQ(proxy.lastConnect, "CONNECT 127.0.0.1:" + std::to_string(service.port) + " HTTP/1.1");
    EXPECT_EQ(service.LastBody(), request);
    viaProxy.request->Release();

    // The inner block destroys the proxy at its end, which leaves a port number for the
    // environment variable that leads nowhere.
    int dead = 0;
    {
        FakeCloud::tConnectProxy closed;
        dead = closed.port;
    }
    ::setenv("https_proxy", ("http://127.0.0.1:" + std::to_string(dead)).c_str(), 1);
    Exchange direct;
    Run(service.Url(), direct);
    ::unsetenv("https_proxy");
    EXPECT_EQ(direct.result, weNoError) << direct.text;
    direct.request->Release();
}

// A reply beyond the body cap is stopped there and counts as a parser error.
TEST_F(AsyncHTTPServiceTest, OversizedReplyIsCut)
{
    FakeCloud::tService service(certificates, FakeCloud::tLeaf::Good);
    // More than 100000 bytes against a cap of 50000 for this run, so the cut comes well before the
    // closing tag.
    service.Set({200, "<reply status=\"ok\" datetime=\"1\">" + std::string(100000, ' ') + "</reply>"});
    Exchange exchange;
    Run(service.Url(), exchange, 60000, {}, {}, 50000);
    EXPECT_EQ(exchange.result, weParserError);
    EXPECT_TRUE(exchange.request->HTTP().BodyTooLarge);
    EXPECT_LE(exchange.request->HTTP().Document.Size(), 50000);
    exchange.request->Release();
}
