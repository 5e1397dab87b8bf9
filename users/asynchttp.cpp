/*
 * Runs each HTTP request on its own worker thread and reports back through posted messages. Create
 * registers a request, Start launches its worker, and Execute drives libcurl, leaving the reply
 * and error codes in the client object. The receiver looks the request up by id, so a message that
 * arrives after Release finds nothing and is dropped. The registry and the worker share ownership
 * of a request, and the last one to let go frees it. Shutdown aborts the held requests and joins
 * the workers.
 */
#include "users/asynchttp.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <curl/curl.h>

#include "core/sysinfo.h"
#include "platform/messages.h"

namespace AsyncHTTP {

// UserAgent indexes this list by edition number, so the order matters; entry 0 is also the
// fallback.
const std::array<std::string_view, 5> EditionNames = {
    "Cantorix", "Cantorix Studio", "Cantorix Mentor", "Cantorix Lite", "Cantorix Workshop",
};

}   // namespace AsyncHTTP

namespace {

constexpr unsigned kMsgProgress = 1;
constexpr unsigned kMsgDone = 2;
// Longest wait in one poll, and so the longest gap between two progress checks while the network
// is quiet.
constexpr long kHeartbeatMs = 250;

// Allocated by the worker and passed as a message parameter; the receiver takes ownership.
struct tProgressSnapshot {
    std::int64_t received, sent, downloadSize;
};

std::atomic<bool> g_terminating{false};
// Counts constructed requests that are not yet destroyed, whether started or not.
std::atomic<std::size_t> g_live{0};
std::function<int()> g_editionGetter;

// Every started request by id: the requester's hold (until Release) and the
// worker thread (joined on the main thread once it has finished).
struct tRegistry {
    std::mutex lock;
    std::uint64_t nextId = 1;
    std::map<std::uint64_t, std::shared_ptr<tAsyncHTTPSend>> held;
    std::map<std::uint64_t, std::thread> threads;
    // Ids whose worker body has returned; the thread objects stay in threads until they are
    // joined.
    std::vector<std::uint64_t> finished;
    bool curlReady = false;

    // A worker whose body has returned may not be reaped yet at exit.
    ~tRegistry()
    {
        // Destroying a joinable std::thread ends the program. The lock is not taken, because a
        // worker still needs it to record its id as finished.
        for (auto& [id, thread] : threads)
            if (thread.joinable())
                thread.join();
    }
};

tRegistry& Registry()
{
    static tRegistry registry;
    return registry;
}

void EnsureCurl()
{
    std::lock_guard guard(Registry().lock);
    if (!Registry().curlReady) {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        Registry().curlReady = true;
    }
}

// Joins the workers whose bodies have returned. Main thread.
void ReapFinished()
{
    // Threads are moved out under the lock and joined after it is released, so nobody waits for
    // the lock during a join.
    std::vector<std::thread> done;
    {
        std::lock_guard guard(Registry().lock);
        for (std::uint64_t id : Registry().finished) {
            auto it = Registry().threads.find(id);
            // An id can be missing here: Shutdown takes the threads away, and a worker may add its
            // id after that.
            if (it != Registry().threads.end()) {
                done.push_back(std::move(it->second));
                Registry().threads.erase(it);
            }
        }
        Registry().finished.clear();
    }
    for (std::thread& thread : done)
        thread.join();
}

// Returns a shared hold, so the request survives a handler that calls Release on it.
std::shared_ptr<tAsyncHTTPSend> Held(std::uint64_t id)
{
    std::lock_guard guard(Registry().lock);
    auto it = Registry().held.find(id);
    return it == Registry().held.end() ? nullptr : it->second;
}

// The one receiver of this layer: turns posted messages into main-thread calls.
class tReceiver final : public Messages::IMessageReceiver {
public:
    void HandleMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) override
    {
        // Takes ownership before any early return, so a snapshot is freed even when its message is
        // dropped.
        std::unique_ptr<tProgressSnapshot> snapshot(reinterpret_cast<tProgressSnapshot*>(lParam));
        ReapFinished();
        std::shared_ptr<tAsyncHTTPSend> request = Held(static_cast<std::uint64_t>(wParam));
        // The worker made similar checks before posting, but the request may have been released or
        // aborted while the message was queued.
        if (!request || request->Aborted() || g_terminating.load())
            return;
        if (message == kMsgProgress && snapshot && !request->Terminated() && request->OnProgress) {
            request->LastReceived = snapshot->received;
            request->LastSent = snapshot->sent;
            request->LastDownloadSize = snapshot->downloadSize;
            request->OnProgress(*request);
        } else if (message == kMsgDone && request->OnDone) {
            request->OnDone(*request);
        }
    }
};

tReceiver& Receiver()
{
    static tReceiver receiver;
    return receiver;
}

// libcurl treats a return value other than the byte count as a failed write. With a limit of 100
// and 90 bytes stored, a block of 10 is accepted and a block of 11 ends the transfer.
size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    auto* http = static_cast<tHTTPClient*>(user);
    size_t bytes = size * count;
    if (http->Document.Size() + static_cast<std::int64_t>(bytes) > http->MaxBodyBytes) {
        http->BodyTooLarge = true;
        return 0;   // stops the transfer
    }
    return http->Document.Write(data, bytes);
}

}   // namespace

// The returned pointer is not owning: the registry keeps the request alive until Release. libcurl
// is initialised first because the constructor already creates a multi handle. EnsureCurl has
// given the lock back by the time it is taken here, which matters as the mutex is not recursive.
tAsyncHTTPSend* tAsyncHTTPSend::Create(std::unique_ptr<tHTTPClient> http, std::string method, std::string url)
{
    EnsureCurl();
    std::shared_ptr<tAsyncHTTPSend> request(new tAsyncHTTPSend(std::move(http), std::move(method), std::move(url)));
    std::lock_guard guard(Registry().lock);
    request->m_id = Registry().nextId++;
    Registry().held[request->m_id] = request;
    return request.get();
}

tAsyncHTTPSend::tAsyncHTTPSend(std::unique_ptr<tHTTPClient> http, std::string method, std::string url)
    : m_http(std::move(http)), m_method(std::move(method)), m_url(std::move(url)), m_multi(curl_multi_init())
{
    if (!m_http)
        m_http = std::make_unique<tHTTPClient>();
    // Replaces any user agent the caller has put into the client.
    m_http->UserAgent = AsyncHTTP::UserAgent();
    ++g_live;
}

tAsyncHTTPSend::~tAsyncHTTPSend()
{
    curl_multi_cleanup(static_cast<CURLM*>(m_multi));
    --g_live;
}

// A second call does nothing. The lock is held while the thread is stored, so a very fast worker
// cannot report its id as finished before threads contains it.
void tAsyncHTTPSend::Start()
{
    if (m_started)
        return;
    m_started = true;
    std::shared_ptr<tAsyncHTTPSend> self = shared_from_this();
    std::lock_guard guard(Registry().lock);
    Registry().threads[m_id] = std::thread([self]() mutable {
        self->Execute();
        // Copied first, since dropping the hold may destroy the request.
        std::uint64_t id = self->m_id;
        self.reset();   // the worker's hold ends before the thread is reaped
        std::lock_guard guard(Registry().lock);
        Registry().finished.push_back(id);
    });
}

// The flag is set before the wakeup, so the worker sees it as soon as its poll returns instead of
// waiting out the heartbeat.
void tAsyncHTTPSend::Abort()
{
    m_aborted = true;
    curl_multi_wakeup(static_cast<CURLM*>(m_multi));
}

// Gives up the registry's hold without aborting the transfer. The caller must not use its pointer
// afterwards.
void tAsyncHTTPSend::Release()
{
    std::shared_ptr<tAsyncHTTPSend> hold;
    {
        std::lock_guard guard(Registry().lock);
        auto it = Registry().held.find(m_id);
        if (it == Registry().held.end())
            return;
        // Moved out so that the destructor does not run under the lock.
        hold = std::move(it->second);
        Registry().held.erase(it);
    }
    hold.reset();   // frees now unless the worker still runs
    // The object may be gone by now, so nothing after the reset may touch a member.
    ReapFinished();
}

void tAsyncHTTPSend::Execute()
{
    tHTTPClient& http = *m_http;
    // Document carries the request in and the reply out, so the body is copied before clearing.
    // libcurl does not copy POSTFIELDS, so this vector must live until the transfer ends.
    std::vector<std::uint8_t> body = http.Document.Bytes();
    http.Document.Clear();
    http.ResultCode = 0;
    http.LastError = 0;
    http.BodyTooLarge = false;

    CURL* easy = curl_easy_init();
    CURLM* multi = static_cast<CURLM*>(m_multi);
    curl_slist* headers = nullptr;
    if (!http.ContentType.empty())
        headers = curl_slist_append(headers, ("Content-Type: " + http.ContentType).c_str());
    if (!http.KeepAlive)
        headers = curl_slist_append(headers, "Connection: close");

    curl_easy_setopt(easy, CURLOPT_URL, m_url.c_str());
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, m_method.c_str());
    if (m_method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, reinterpret_cast<const char*>(body.data()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, http.UserAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, http.KeepAlive ? 0L : 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(http.TimeoutMs));
    // Keeps libcurl from using signals for timeouts, which do not suit a program with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Every request carries the password: HTTPS only, verified, no redirects.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (const char* caFile = std::getenv("CANTORIX_CA_FILE"); caFile && *caFile)
        curl_easy_setopt(easy, CURLOPT_CAINFO, caFile);
    // "" keeps libcurl from taking a proxy out of the environment by itself.
    std::string proxy = http.ProxyHost.empty() ? std::string() : http.ProxyHost + ":" + http.ProxyPort;
    curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &http);
    char curlError[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, curlError);

    curl_multi_add_handle(multi, easy);
    CURLcode code = CURLE_OK;
    bool finished = false;
    // A length of -1 means unknown, as in libcurl, so nothing is posted until some figure differs
    // from this start.
    tProgressSnapshot last{0, 0, -1};
    while (!finished && !m_aborted.load()) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            break;
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                code = message->data.result;
                finished = true;
            }
        }
        if (finished)
            break;
        curl_multi_poll(multi, nullptr, 0, kHeartbeatMs, nullptr);

        curl_off_t received = 0, sent = 0, length = -1;
        curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &received);
        curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &sent);
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        tProgressSnapshot now{received, sent, length};
        if (now.received != last.received || now.sent != last.sent || now.downloadSize != last.downloadSize) {
            last = now;
            if (!m_aborted.load() && !g_terminating.load())
                Messages::PostMessage(&Receiver(), kMsgProgress, static_cast<std::intptr_t>(m_id),
                                      reinterpret_cast<std::intptr_t>(new tProgressSnapshot(now)));
        }
    }
    // The loop can end by abort or by a multi error without a result, while code still says OK.
    // This turns it into an error, so an unfinished transfer is not taken for a success.
    if (!finished && code == CURLE_OK)
        code = m_aborted.load() ? CURLE_ABORTED_BY_CALLBACK : CURLE_RECV_ERROR;
    // Stays 0 when no response arrived.
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    http.ResultCode = static_cast<int>(status);
    http.LastError = static_cast<int>(code);
    // The error buffer usually holds more detail than the general text, which serves when the
    // buffer is empty.
    if (code == CURLE_PEER_FAILED_VERIFICATION)
        http.CertificateProblem = curlError[0] != 0 ? curlError : curl_easy_strerror(code);
    else if (code != CURLE_OK)
        http.TransportProblem = curlError[0] != 0 ? curlError : curl_easy_strerror(code);
    http.Document.Seek(0, tSeekOrigin::soBeginning);

    // The easy handle leaves the multi handle before its cleanup, and the header list is freed
    // last because the easy handle refers to it.
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_slist_free_all(headers);

    // Set after all results are stored and before the final message, so OnDone finds a complete
    // client.
    m_terminated = true;
    if (!m_aborted.load() && !g_terminating.load())
        Messages::PostMessage(&Receiver(), kMsgDone, static_cast<std::intptr_t>(m_id));
}

namespace AsyncHTTP {

void SetEditionGetter(std::function<int()> getter) { g_editionGetter = std::move(getter); }

// An edition outside the list falls back to 0: 5 gives "Cantorix", while 1 gives "Cantorix
// Studio", followed by version and system.
std::string UserAgent()
{
    int edition = g_editionGetter ? g_editionGetter() : 0;
    if (edition < 0 || edition >= static_cast<int>(EditionNames.size()))
        edition = 0;
    std::int32_t major = 0, minor = 0, build = 0;
    OSCommon::GetProgramVersion(major, minor, build);
    std::string os;
    OSCommon::GetOSVersionText(os);
    return std::string(EditionNames[static_cast<std::size_t>(edition)]) + " " + std::to_string(major) + "." +
           std::to_string(minor) + "." + std::to_string(build) + " (" + os + ")";
}

void SetTerminating(bool terminating) { g_terminating = terminating; }
bool Terminating() { return g_terminating.load(); }

// Terminating is set first, so workers stop posting. Threads are joined outside the lock because
// each worker needs it for its last step; joining under it would deadlock.
void Shutdown()
{
    g_terminating = true;
    std::map<std::uint64_t, std::thread> threads;
    {
        std::lock_guard guard(Registry().lock);
        for (auto& [id, request] : Registry().held)
            request->Abort();
        threads = std::move(Registry().threads);
        Registry().threads.clear();
        Registry().finished.clear();
    }
    for (auto& [id, thread] : threads)
        thread.join();
    std::lock_guard guard(Registry().lock);
    // A request still held owns a multi handle, so libcurl stays initialised until a call finds
    // none held.
    if (Registry().curlReady && Registry().held.empty()) {
        curl_global_cleanup();
        Registry().curlReady = false;
    }
}

std::size_t LiveCount() { return g_live.load(); }

std::unique_ptr<tHTTPClient> PrepareServiceClient(const std::string& url, std::string_view request)
{
    auto http = std::make_unique<tHTTPClient>();
    http->ContentType = "text/xml";
    http->KeepAlive = false;
    http->TimeoutMs = 60000;
    // Must come before the two reads below, which take the proxy from shared OSCommon values.
    OSCommon::PrepareProxyForUrl(url);
    http->ProxyHost = OSCommon::ProxyHost;
    http->ProxyPort = std::to_string(OSCommon::ProxyPort);
    http->Document.Write(request.data(), request.size());
    http->Document.Seek(0, tSeekOrigin::soBeginning);
    return http;
}

tWebConnectResult TransportResult(const tAsyncHTTPSend& request, std::string& errorText)
{
    const tHTTPClient& http = request.HTTP();
    // An oversized reply also leaves a write error in LastError, so it is caught before the
    // general check. An abort takes precedence over it.
    if (!request.Aborted() && http.BodyTooLarge) {
        errorText.clear();
        return weParserError;
    }
    return Webconnect::CheckTransportError(request.Aborted(), http.ResultCode, http.LastError, errorText,
                                           http.CertificateProblem, http.TransportProblem);
}

}   // namespace AsyncHTTP
