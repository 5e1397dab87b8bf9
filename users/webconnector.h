#pragma once

// The program's client of the online service. A connector holds the
// credentials every request carries, starts each request on its own thread,
// keeps the requests in flight and hands each outcome to a per-method event
// and then to OnDone, all on the main thread. Several owners (the cloud
// synchroniser, batches, the upload dialog, the login) each own a connector.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/streams.h"
#include "users/asynchttp.h"
#include "users/webprotocol.h"

// What a waiting caller needs of the main thread's message loop: the Qt loop
// in the program, the posted-message queue in tests and tools.
class IMessagePump {
public:
    virtual ~IMessagePump() = default;
    // Processes messages until done() holds. Main thread; may nest.
    virtual void RunUntil(const std::function<bool()>& done) = 0;
    // Makes a running RunUntil look at its condition again; any thread.
    virtual void Wake() = 0;
};

namespace Webconnect {

// The installed pump; a drain of Messages::DefaultQueue() until the windows
// install theirs.
IMessagePump& Pump();
void SetPump(IMessagePump* pump);   // nullptr restores the default; caller owns

// Language texts of the error boxes.
inline constexpr int kTxtErrorTitle = 7006;
inline constexpr int kTxtServiceError = 7007;
inline constexpr int kTxtErrorCode = 7008;           // "%s": method " - " result
inline constexpr int kTxtCourseDownloadFailed = 7011;
inline constexpr int kTxtCourseUploadFailed = 7012;
inline constexpr int kTxtLoginFailed = 7015;
inline constexpr int kTxtCheckLogin = 7016;
inline constexpr int kTxtAccountInactive = 7017;
inline constexpr int kTxtNoConnection = 7048;
inline constexpr int kTxtVersionNotServed = 7055;
inline constexpr int kTxtDeleteResultsTitle = 7061;
inline constexpr int kTxtDeleteResultsFailed = 7062;

// The three boxes every owner reports through (OK only). A version the
// service no longer serves opens the update page after the box.
void ShowCloudError(int method, tWebConnectResult result, std::string_view extra);
void ShowCloudErrorBrief(bool download, int method, tWebConnectResult result);
void ShowLoginProblem(bool inactive);

// The update page opener ShowCloudError calls; tests record it.
void SetOpenUpdatePageHook(std::function<void()> hook);   // empty: the real page

}   // namespace Webconnect

class tWebConnector {
public:
    tWebConnector();
    // Cancels every listed request; none of their events fires afterwards.
    ~tWebConnector();
    tWebConnector(const tWebConnector&) = delete;
    tWebConnector& operator=(const tWebConnector&) = delete;

    // Stored without surrounding blanks; read when a request is built.
    void SetAccount(std::string_view text);
    void SetUserName(std::string_view text);
    void SetPassword(std::string_view text);
    const std::string& Account() const { return m_account; }
    const std::string& UserName() const { return m_userName; }
    const std::string& Password() const { return m_password; }

    // The reply of the completion delivered last.
    const tResponseData& Response() const { return *m_response; }
    // Started and neither completed nor cancelled, in starting order.
    const std::vector<tAsyncHTTPSend*>& PendingRequests() const { return m_pending; }

    // Requests; each returns the started request (owned by the connector).
    tAsyncHTTPSend* CheckAccount();
    tAsyncHTTPSend* EditUser(tStream& userDocument);
    tAsyncHTTPSend* GetUser(std::string_view userName);
    tAsyncHTTPSend* ListUsers(std::string_view classId, std::string_view timestamp, std::string_view cursor);
    tAsyncHTTPSend* EditAssignments(tStream& userDocument);
    tAsyncHTTPSend* PostResults(const tXMLresultlist& results, std::uint64_t userData);
    tAsyncHTTPSend* GetResults(const tXMLresultRequestList& users);
    tAsyncHTTPSend* DeleteResults(std::string_view userName, bool includeAssigned, std::int64_t localTimeTo);
    tAsyncHTTPSend* PostTutor(const tXMLtutorData& tutor, bool allowOverwrite);
    tAsyncHTTPSend* GetTutor(std::string_view fileName);
    tAsyncHTTPSend* ListTutors();
    tAsyncHTTPSend* DeleteTutor(std::string_view fileName);
    tAsyncHTTPSend* ListClasses();
    tAsyncHTTPSend* CreateClass(std::string_view title);
    tAsyncHTTPSend* EditClass(const tXMLclassData& classData);
    tAsyncHTTPSend* DeleteClass(std::int32_t classId);

    // getuser under the given credentials, waiting through the message pump.
    // request holds the running request meanwhile (a Cancel button aborts it)
    // and is null again on return. On weNoError target holds the reply
    // document. The earlier credentials come back on every path.
    tWebConnectResult GetUserBlocking(std::string_view account, std::string_view userName,
                                      std::string_view password, tAsyncHTTPSend*& request, tMemoryStream& target);

    // Aborts, releases and unlists a listed request; anything else is ignored.
    void CancelRequest(tAsyncHTTPSend* request);
    void CancelAll();   // last to first

    // Events; all optional. The per-method event runs before OnDone.
    // The program sends no getassignments, createclass or deleteclass request
    // and sees editassignments end through OnDone, so those four stay unset.
    std::function<void(tStream& document, std::int64_t serverTime)> OnListUsers;
    std::function<void(const std::string& userName, tStream& document)> OnGetUser;
    std::function<void(tAsyncHTTPSend& request, std::int64_t serverTime)> OnEditUser;
    std::function<void(tAsyncHTTPSend& request)> OnUserStale;
    std::function<void(const std::string& userName, tStream& document)> OnGetAssignments;
    std::function<void()> OnEditAssignments;
    std::function<void(const tXMLresultResponse& results, std::int64_t serverTime)> OnGetResults;
    std::function<void(tAsyncHTTPSend& request, const tResponseData& reply)> OnPostResults;
    std::function<void()> OnDeleteResults;
    std::function<void(const tXMLtutorList& tutors)> OnListTutors;
    std::function<void(const tXMLtutorList& tutors)> OnGetTutor;
    std::function<void(const tXMLclassList& classes)> OnListClasses;
    std::function<void()> OnCreateClass;
    std::function<void(const tXMLclassList& classes)> OnEditClass;
    std::function<void()> OnDeleteClass;
    std::function<void(tWebConnectResult result, tAsyncHTTPSend& request, const tResponseData& reply)> OnDone;
    std::function<void(tAsyncHTTPSend& request, std::int64_t received, std::int64_t sent, std::int64_t size)>
        OnProgress;

private:
    tAsyncHTTPSend* SendRequest(int method, std::string_view body, std::uint64_t userData = 0);
    tAsyncHTTPSend* SendStreamRequest(int method, tStream& body);
    void HandleRequestDone(tAsyncHTTPSend& request);
    // The per-method event; true when the connector still lives.
    void CallMethodEvent(int method, tAsyncHTTPSend& request, tResponseData& reply);
    bool Unlist(tAsyncHTTPSend* request);

    std::string m_account;
    std::string m_userName;
    std::string m_password;
    // Each completion parses into a record of its own, so a completion that
    // arrives inside another's message box leaves the first one's reply intact.
    std::shared_ptr<tResponseData> m_response = std::make_shared<tResponseData>();
    std::vector<tAsyncHTTPSend*> m_pending;
    // Expires with the connector: an event that destroys its owner ends there.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
