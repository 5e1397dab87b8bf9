#pragma once

// One HTTPS request on a thread of its own. The worker never waits for the
// main thread: it posts progress snapshots and its completion to one receiver
// of this layer, which calls OnProgress/OnDone on the main thread. Ownership
// is shared between the requester (until Release) and the worker (until its
// body returns), so the object is freed exactly once by whichever lets go last.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/streams.h"
#include "users/webprotocol.h"

// The HTTP client of one exchange.
struct tHTTPClient {
    std::string ContentType;
    bool KeepAlive = true;
    int TimeoutMs = 60000;
    std::string ProxyHost;            // empty: direct, whatever the environment says
    std::string ProxyPort;
    std::string UserAgent;
    tMemoryStream Document;           // the request body before, the reply body after
    int ResultCode = 0;               // HTTP status; 0 when none arrived
    int LastError = 0;                // the transfer's CURLcode
    std::string CertificateProblem;   // a refused server certificate: libcurl's account of the failed check
    std::string TransportProblem;     // any other failed transfer: libcurl's account of it
    std::int64_t MaxBodyBytes = Webconnect::kMaxReplyBytes;
    bool BodyTooLarge = false;        // the reply passed MaxBodyBytes and was cut

    void Reset() { *this = tHTTPClient{}; }
};

class tAsyncHTTPSend : public std::enable_shared_from_this<tAsyncHTTPSend> {
public:
    using tEvent = std::function<void(tAsyncHTTPSend& sender)>;

    // Prepared, not started. The returned object belongs to the requester
    // until Release. Main thread.
    static tAsyncHTTPSend* Create(std::unique_ptr<tHTTPClient> http, std::string method, std::string url);
    ~tAsyncHTTPSend();
    tAsyncHTTPSend(const tAsyncHTTPSend&) = delete;
    tAsyncHTTPSend& operator=(const tAsyncHTTPSend&) = delete;

    // Set before Start; called on the main thread only.
    tEvent OnDone;
    tEvent OnProgress;
    std::int32_t Tag = 0;
    std::uint64_t UserData = 0;

    void Start();
    // Stops the transfer; no OnDone follows. Main thread.
    void Abort();
    // Hands the object over; never touch it afterwards. Main thread.
    void Release();

    bool Aborted() const { return m_aborted.load(); }
    bool Terminated() const { return m_terminated.load(); }
    // Readable after Terminated.
    tHTTPClient& HTTP() { return *m_http; }
    const tHTTPClient& HTTP() const { return *m_http; }
    // Counts as of the last progress report (main thread, inside OnProgress).
    std::int64_t LastReceived = 0;
    std::int64_t LastSent = 0;
    std::int64_t LastDownloadSize = 0;

    // Identifier of the request among the live ones.
    std::uint64_t Id() const { return m_id; }
    const std::string& Method() const { return m_method; }
    const std::string& URL() const { return m_url; }

private:
    tAsyncHTTPSend(std::unique_ptr<tHTTPClient> http, std::string method, std::string url);
    void Execute();

    std::unique_ptr<tHTTPClient> m_http;
    std::string m_method;
    std::string m_url;
    std::uint64_t m_id = 0;
    void* m_multi = nullptr;   // CURLM*, alive as long as the object
    std::atomic<bool> m_aborted{false};
    std::atomic<bool> m_terminated{false};
    bool m_started = false;
};

namespace AsyncHTTP {

// Product names by edition index.
extern const std::array<std::string_view, 5> EditionNames;
// The running edition's index; the user rights install the real getter.
void SetEditionGetter(std::function<int()> getter);
// "Cantorix 6.2.656 (Linux6.1.0)".
std::string UserAgent();

// Shutdown has begun (or a test says so): no completion is delivered.
void SetTerminating(bool terminating);
bool Terminating();

// Aborts every live request, joins every worker and cleans libcurl up. Main thread.
void Shutdown();
// Live requests (requester's or worker's hold) for tests.
std::size_t LiveCount();

// A client for one service request: text/xml, no keep-alive, 60 s, the proxy
// the system names for the address, the request document as the body. Main thread.
std::unique_ptr<tHTTPClient> PrepareServiceClient(const std::string& url, std::string_view request);

// The result of a finished request by the transport rules; weNoError means
// the body is to be parsed. A body cut at the size cap is a parser error.
tWebConnectResult TransportResult(const tAsyncHTTPSend& request, std::string& errorText);

}   // namespace AsyncHTTP
