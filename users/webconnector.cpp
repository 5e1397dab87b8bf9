/*
 * Sends requests to the online service, turns the replies into events, and words the error boxes
 * for failures. The request methods build a body and go through SendRequest, which adds the stored
 * credentials, lists the request in m_pending and starts it. When it ends, HandleRequestDone
 * judges transport and reply, raises the method's own event, then OnDone, and releases the
 * request. Being listed in m_pending decides who releases a request, so cancelling and finishing
 * cannot both do it. GetUserBlocking stays outside that list and waits on the replaceable message
 * pump instead. Credentials must be set before a request is sent, because they are written into
 * its document at that moment.
 */
#include "users/webconnector.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/format.h"
#include "platform/langtexts.h"
#include "platform/messages.h"
#include "core/dialoghelpers.h"
#include "users/cloudapi.h"
#include "users/updatecheck.h"

namespace {

// Delivers the posted messages until the condition holds; the worker threads
// post to this queue while no window loop is installed.
class tQueuePump final : public IMessagePump {
public:
    // The condition is tested before anything is delivered, so a wait that is already over returns
    // without touching the queue. Handlers of the delivered messages run inside this call.
    void RunUntil(const std::function<bool()>& done) override
    {
        while (!done()) {
            // Sleeps only when nothing was delivered: a backlog drains at full speed, while an
            // idle wait does not keep a processor busy.
            if (Messages::DefaultQueue().Deliver() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Nothing to do, because RunUntil tests its condition again about every 2 ms while idle.
    void Wake() override {}
};

tQueuePump g_queuePump;
// Null means that g_queuePump is used. The pointer is only borrowed, so a pump that was set must
// outlive its use or be replaced through SetPump.
IMessagePump* g_pump = nullptr;
std::function<void()> g_openUpdatePage;

// Strips spaces, tabs and line ends from both ends and leaves inner blanks alone: " ab c\r\n"
// becomes "ab c". Text made only of blanks becomes empty.
std::string Trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

std::string MethodName(int method)
{
    // Guards the table index below. An unknown number gives an empty name, so ErrorCodeText then
    // shows only " - " and the result name.
    if (method < 0 || method >= Webconnect::kWebMethodCount)
        return {};
    return std::string(Webconnect::WebMethodNames[static_cast<std::size_t>(method)]);
}

// Text 7008 filled with "method - result".
std::string ErrorCodeText(int method, tWebConnectResult result)
{
    const std::string code = MethodName(method) + " - " + std::string(Webconnect::WebConnectResultName(result));
    return SafeFormat(LangText(Webconnect::kTxtErrorCode), {code});
}

// The whole stream from its start.
std::string BodyText(tStream& stream)
{
    // A negative size counts as empty. The resize to what Read returned keeps a short read from
    // leaving NUL characters at the end of the body.
    std::string text(static_cast<std::size_t>(std::max<std::int64_t>(stream.Size(), 0)), '\0');
    stream.Seek(0, tSeekOrigin::soBeginning);
    text.resize(stream.Read(text.data(), text.size()));
    return text;
}

}   // namespace

namespace Webconnect {

IMessagePump& Pump() { return g_pump ? *g_pump : g_queuePump; }
void SetPump(IMessagePump* pump) { g_pump = pump; }

void SetOpenUpdatePageHook(std::function<void()> hook) { g_openUpdatePage = std::move(hook); }

// Picks the wording in three steps: a transport failure described by extra comes first, then a
// missing connection or a refused version, then the general or delete texts. Extra, when present,
// goes below the message after an empty line.
void ShowCloudError(int method, tWebConnectResult result, std::string_view extra)
{
    constexpr std::string_view kBreak = "\r\n\r\n";
    std::string title;
    std::string message;
    const bool deprecated = result == weAPIDeprecated || result == weRequestDeprecated;
    if (IsTransportFailureText(extra)) {
        // Said in words (refused, timed out, a server error...); an internal
        // code helps no user, and "the service reported an error" would
        // contradict a service that was never reached.
        const bool deleting = method == wmDeleteResults;
        // The no-connection title wins even for a deletion; the message still says that the
        // deletion failed, so the user learns both.
        title = result == weNoConnection ? LangText(kTxtNoConnection)
                                         : LangText(deleting ? kTxtDeleteResultsTitle : kTxtErrorTitle);
        message = deleting ? LangText(kTxtDeleteResultsFailed) + std::string(kBreak) + std::string(extra)
                           : std::string(extra);
        DialogHelpers::ShowAppMessageBox(title, message, DialogHelpers::mbOk);
        return;
    }
    if (result == weNoConnection) {
        title = LangText(kTxtNoConnection);
        message = LangText(kTxtServiceError) + std::string(kBreak) + ErrorCodeText(method, result);
    } else if (deprecated) {
        // The message stays empty here apart from extra: the title says it, and no method or
        // result code is added.
        title = LangText(kTxtVersionNotServed);
    } else {
        std::string first;
        if (method == wmDeleteResults) {
            title = LangText(kTxtDeleteResultsTitle);
            first = LangText(kTxtDeleteResultsFailed);
        } else if (method == wmDeleteTutor) {
            title = LangText(kTxtErrorTitle);
        } else {
            title = LangText(kTxtErrorTitle);
            first = LangText(kTxtServiceError);
        }
        message = first + std::string(kBreak) + ErrorCodeText(method, result);
    }
    if (!extra.empty())
        message += std::string(kBreak) + std::string(extra);
    DialogHelpers::ShowAppMessageBox(title, message, DialogHelpers::mbOk);
    // Both deprecated results lead on to the update page, through the hook when one is set. The
    // early return for transport failures skips this.
    if (deprecated) {
        if (g_openUpdatePage)
            g_openUpdatePage();
        else
            CheckForUpdate::OpenUpdatePage();
    }
}

void ShowCloudErrorBrief(bool download, int method, tWebConnectResult result)
{
    DialogHelpers::ShowAppMessageBox(LangText(download ? kTxtCourseDownloadFailed : kTxtCourseUploadFailed),
                                     ErrorCodeText(method, result), DialogHelpers::mbOk);
}

void ShowLoginProblem(bool inactive)
{
    if (inactive)
        DialogHelpers::ShowAppMessageBox(LangText(kTxtAccountInactive), "", DialogHelpers::mbOk);
    else
        DialogHelpers::ShowAppMessageBox(LangText(kTxtLoginFailed), LangText(kTxtCheckLogin), DialogHelpers::mbOk);
}

}   // namespace Webconnect

tWebConnector::tWebConnector() = default;

tWebConnector::~tWebConnector()
{
    *m_alive = false;
    // Needed while m_pending still exists: it aborts and releases the requests that have not
    // finished.
    CancelAll();
}

void tWebConnector::SetAccount(std::string_view text) { m_account = Trimmed(text); }
void tWebConnector::SetUserName(std::string_view text) { m_userName = Trimmed(text); }
void tWebConnector::SetPassword(std::string_view text) { m_password = Trimmed(text); }

// Common path of the non-blocking methods. The connector keeps the reference and releases it on
// completion or cancellation, so callers may use the returned pointer to recognise or cancel the
// request but must not release it.
tAsyncHTTPSend* tWebConnector::SendRequest(int method, std::string_view body, std::uint64_t userData)
{
    const std::string document = Webconnect::BuildRequestXml(method, m_account, m_userName, m_password, body);
    const std::string& url = CloudApi::CloudApiUrl();
    tAsyncHTTPSend* request = tAsyncHTTPSend::Create(AsyncHTTP::PrepareServiceClient(url, document), "POST", url);
    // The callbacks hold only a weak pointer, so they do not keep the flag in existence. Once the
    // connector is gone lock() fails, and the captured this is not touched.
    std::weak_ptr<bool> alive = m_alive;
    request->OnProgress = [this, alive](tAsyncHTTPSend& sender) {
        if (alive.lock() && OnProgress)
            OnProgress(sender, sender.LastReceived, sender.LastSent, sender.LastDownloadSize);
    };
    request->OnDone = [this, alive](tAsyncHTTPSend& sender) {
        if (alive.lock())
            HandleRequestDone(sender);
    };
    // The tag is how HandleRequestDone later knows which event to raise. Tag, callbacks and
    // listing must all be in place before Start, since the request can finish at any time after
    // it.
    request->Tag = method;
    request->UserData = userData;
    m_pending.push_back(request);
    request->Start();
    return request;
}

// Copies the stream's whole content now, wherever its position stands, so the caller need not keep
// the stream until the request ends.
tAsyncHTTPSend* tWebConnector::SendStreamRequest(int method, tStream& body)
{
    return SendRequest(method, BodyText(body));
}

tAsyncHTTPSend* tWebConnector::CheckAccount() { return SendRequest(Webconnect::wmCheckAccount, ""); }

tAsyncHTTPSend* tWebConnector::EditUser(tStream& userDocument)
{
    return SendStreamRequest(Webconnect::wmEditUser, userDocument);
}

tAsyncHTTPSend* tWebConnector::GetUser(std::string_view userName)
{
    // The name in the body says whose profile is wanted; the login still uses m_userName, so the
    // two may differ.
    return SendRequest(Webconnect::wmGetUser, Webconnect::GetUserBody(userName));
}

tAsyncHTTPSend* tWebConnector::ListUsers(std::string_view classId, std::string_view timestamp,
                                         std::string_view cursor)
{
    return SendRequest(Webconnect::wmListUsers, Webconnect::ListUsersBody(classId, timestamp, cursor));
}

tAsyncHTTPSend* tWebConnector::EditAssignments(tStream& userDocument)
{
    return SendStreamRequest(Webconnect::wmEditAssignments, userDocument);
}

tAsyncHTTPSend* tWebConnector::PostResults(const tXMLresultlist& results, std::uint64_t userData)
{
    // userData travels on the request, which OnPostResults receives, so a handler can tell which
    // upload was answered.
    return SendRequest(Webconnect::wmPostResults, Webconnect::PostResultsBody(results), userData);
}

tAsyncHTTPSend* tWebConnector::GetResults(const tXMLresultRequestList& users)
{
    return SendRequest(Webconnect::wmGetResults, Webconnect::GetResultsBody(users));
}

tAsyncHTTPSend* tWebConnector::DeleteResults(std::string_view userName, bool includeAssigned,
                                             std::int64_t localTimeTo)
{
    return SendRequest(Webconnect::wmDeleteResults,
                       Webconnect::DeleteResultsBody(userName, includeAssigned, localTimeTo));
}

tAsyncHTTPSend* tWebConnector::PostTutor(const tXMLtutorData& tutor, bool allowOverwrite)
{
    return SendRequest(Webconnect::wmPostTutor, Webconnect::PostTutorBody(tutor, allowOverwrite));
}

tAsyncHTTPSend* tWebConnector::GetTutor(std::string_view fileName)
{
    return SendRequest(Webconnect::wmGetTutor, Webconnect::TutorFileBody(fileName));
}

tAsyncHTTPSend* tWebConnector::ListTutors() { return SendRequest(Webconnect::wmListTutors, ""); }

tAsyncHTTPSend* tWebConnector::DeleteTutor(std::string_view fileName)
{
    return SendRequest(Webconnect::wmDeleteTutor, Webconnect::TutorFileBody(fileName));
}

tAsyncHTTPSend* tWebConnector::ListClasses() { return SendRequest(Webconnect::wmListClasses, ""); }

tAsyncHTTPSend* tWebConnector::CreateClass(std::string_view title)
{
    return SendRequest(Webconnect::wmCreateClass, Webconnect::CreateClassBody(title));
}

tAsyncHTTPSend* tWebConnector::EditClass(const tXMLclassData& classData)
{
    return SendRequest(Webconnect::wmEditClass, Webconnect::EditClassBody(classData));
}

tAsyncHTTPSend* tWebConnector::DeleteClass(std::int32_t classId)
{
    return SendRequest(Webconnect::wmDeleteClass, Webconnect::DeleteClassBody(classId));
}

// True only for the call that really removed the request. That caller, and no other, owes the
// Release.
bool tWebConnector::Unlist(tAsyncHTTPSend* request)
{
    const auto it = std::find(m_pending.begin(), m_pending.end(), request);
    if (it == m_pending.end())
        return false;
    m_pending.erase(it);
    return true;
}

void tWebConnector::CancelRequest(tAsyncHTTPSend* request)
{
    // Only the pointer value is compared, so a request that already finished or was cancelled is
    // ignored without being dereferenced.
    if (!Unlist(request))
        return;
    request->Abort();
    request->Release();
}

void tWebConnector::CancelAll()
{
    // CancelRequest erases from m_pending, which would invalidate an iterator, so the loop looks
    // at the list afresh each round.
    while (!m_pending.empty())
        CancelRequest(m_pending.back());
}

// Raises the event that belongs to a successful reply. Methods without a case, such as
// wmCheckAccount, wmPostTutor and wmDeleteTutor, report through OnDone alone, as does a method
// whose event has no handler.
void tWebConnector::CallMethodEvent(int method, tAsyncHTTPSend& request, tResponseData& reply)
{
    using namespace Webconnect;
    tStream& document = request.HTTP().Document;
    switch (method) {
    case wmEditUser:
        if (OnEditUser)
            OnEditUser(request, reply.ServerTime);
        break;
    case wmGetUser:
        if (OnGetUser) {
            // The handler reads the raw reply itself, so the stream must stand at its start,
            // whatever read it before.
            document.Seek(0, tSeekOrigin::soBeginning);
            OnGetUser(reply.UserName, document);
        }
        break;
    case wmListUsers:
        if (OnListUsers) {
            document.Seek(0, tSeekOrigin::soBeginning);
            OnListUsers(document, reply.ServerTime);
        }
        break;
    case wmGetAssignments:
        if (OnGetAssignments) {
            document.Seek(0, tSeekOrigin::soBeginning);
            OnGetAssignments(reply.UserName, document);
        }
        break;
    case wmEditAssignments:
        if (OnEditAssignments)
            OnEditAssignments();
        break;
    case wmPostResults:
        if (OnPostResults)
            OnPostResults(request, reply);
        break;
    case wmGetResults:
        if (OnGetResults)
            OnGetResults(reply.Results, reply.ServerTime);
        break;
    case wmDeleteResults:
        if (OnDeleteResults)
            OnDeleteResults();
        break;
    case wmGetTutor:
        if (OnGetTutor)
            OnGetTutor(reply.Tutors);
        break;
    case wmListTutors:
        if (OnListTutors)
            OnListTutors(reply.Tutors);
        break;
    case wmListClasses:
        if (OnListClasses)
            OnListClasses(reply.Classes);
        break;
    case wmCreateClass:
        if (OnCreateClass)
            OnCreateClass();
        break;
    case wmEditClass:
        // A successful reply without a class raises no event, so handlers can rely on at least one
        // entry; OnDone still follows.
        if (OnEditClass && !reply.Classes.empty())
            OnEditClass(reply.Classes);
        break;
    case wmDeleteClass:
        if (OnDeleteClass)
            OnDeleteClass();
        break;
    default:
        break;
    }
}

void tWebConnector::HandleRequestDone(tAsyncHTTPSend& request)
{
    // Keeps the request alive and listed-or-not decided here, whatever the
    // events do to the connector.
    const std::weak_ptr<bool> alive = m_alive;
    // The local shared pointer keeps the reply valid to the end of this method, even if a handler
    // destroys the connector or a further request replaces m_response.
    auto reply = std::make_shared<tResponseData>();
    m_response = reply;
    const int method = request.Tag;

    std::string errorText;
    tWebConnectResult result = AsyncHTTP::TransportResult(request, errorText);
    if (result == weNoError) {
        const std::vector<std::uint8_t>& body = request.HTTP().Document.Bytes();
        // An answer with no body is an error even though the transport succeeded, because there is
        // no result to parse.
        result = body.empty() ? weUnknownError
                              : Webconnect::ParseResponseXml(body, *reply, request.HTTP().MaxBodyBytes);
    } else {
        reply->ErrorText = errorText;
    }

    // Step 6 releases only what a handler has not cancelled already.
    struct tFinish {
        tWebConnector* self;
        tAsyncHTTPSend* request;
        const std::weak_ptr<bool>& alive;
        ~tFinish()
        {
            // Runs on every way out. If a handler destroyed the connector, self is dangling, and
            // the destructor's CancelAll has already released this request; the lock test
            // therefore has to come first.
            if (alive.lock() && self->Unlist(request))
                request->Release();
        }
    } finish{this, &request, alive};

    if (result == weNoError) {
        try {
            CallMethodEvent(method, request, *reply);
        } catch (...) {
            // An exception from a handler, for instance over unusable content, ends here and
            // reaches OnDone as weInvalidData instead of escaping into the message delivery.
            result = weInvalidData;
        }
        // The handler may have destroyed the connector, after which no member, OnDone included,
        // may be touched.
        if (!alive.lock())
            return;
    }
    // A stale user is announced twice: first by OnUserStale, then by OnDone with weUserStale.
    // Handlers of both must expect that.
    if (result == weUserStale && method == Webconnect::wmEditUser && OnUserStale) {
        OnUserStale(request);
        if (!alive.lock())
            return;
    }
    if (OnDone)
        OnDone(result, request, *reply);
}

// Fetches a profile with the given credentials and returns only when the request has ended or was
// aborted. The target receives the raw reply, rewound to its start, only on success; otherwise it
// is left alone.
tWebConnectResult tWebConnector::GetUserBlocking(std::string_view account, std::string_view userName,
                                                  std::string_view password, tAsyncHTTPSend*& request,
                                                  tMemoryStream& target)
{
    // Puts the connector's own credentials back on every return, and also when something throws.
    struct tRestore {
        tWebConnector* self;
        std::string account, userName, password;
        ~tRestore()
        {
            self->m_account = account;
            self->m_userName = userName;
            self->m_password = password;
        }
    } restore{this, m_account, m_userName, m_password};
    SetAccount(account);
    SetUserName(userName);
    SetPassword(password);

    auto reply = std::make_shared<tResponseData>();
    m_response = reply;
    // The trimmed m_userName serves both as the login and as the user asked for, so this call
    // fetches the profile of the account that logs in.
    const std::string document = Webconnect::BuildRequestXml(Webconnect::wmGetUser, m_account, m_userName,
                                                              m_password, Webconnect::GetUserBody(m_userName));
    const std::string& url = CloudApi::CloudApiUrl();
    tAsyncHTTPSend* running = tAsyncHTTPSend::Create(AsyncHTTP::PrepareServiceClient(url, document), "POST", url);
    running->Tag = Webconnect::wmGetUser;
    // Only ends the wait; the result is evaluated below, after the pump has returned.
    // HandleRequestDone is not involved, so no connector events are raised.
    running->OnDone = [](tAsyncHTTPSend&) { Webconnect::Pump().Wake(); };
    struct tReleaseRequest {
        tAsyncHTTPSend*& variable;
        tAsyncHTTPSend* running;
        ~tReleaseRequest()
        {
            // Drops the reference and clears the caller's variable together, so the caller is
            // never left with a pointer to a released request.
            running->Release();
            variable = nullptr;
        }
    } releaseRequest{request, running};
    // Set before the wait so that code run by the pump can abort the request through the caller's
    // variable. CancelAll does not reach it, as it is not in m_pending.
    request = running;
    running->Start();
    Webconnect::Pump().RunUntil([running] { return running->Terminated() || running->Aborted(); });

    // An aborted worker may still be winding down: its client is not read.
    if (running->Aborted())
        return weUserCancel;
    std::string errorText;
    tWebConnectResult result = AsyncHTTP::TransportResult(*running, errorText);
    if (result == weNoError) {
        const std::vector<std::uint8_t>& body = running->HTTP().Document.Bytes();
        result = body.empty() ? weUnknownError
                              : Webconnect::ParseResponseXml(body, *reply, running->HTTP().MaxBodyBytes);
    } else {
        reply->ErrorText = errorText;
    }
    if (result == weNoError) {
        const std::vector<std::uint8_t>& body = running->HTTP().Document.Bytes();
        target.Write(body.data(), body.size());
        target.Seek(0, tSeekOrigin::soBeginning);
    }
    return result;
}
