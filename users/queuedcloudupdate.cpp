/*
 * Drains two queues of cloud user names through one connector, with m_pending counting the
 * requests under way and a modal window holding the caller until they end. A run sets m_keepGoing,
 * sends a first round and waits in RunProgress. Answers to edits and fetches send more names, and
 * HandleDone closes the window when the count falls to zero or a request fails. Names have to be
 * queued before the run, since a run that sends nothing ends at once.
 */
#include "users/queuedcloudupdate.h"

#include <algorithm>

#include "platform/langtexts.h"
#include "core/usercase.h"
#include "core/userlists.h"
#include "core/userstore.h"

// The binary search relies on m_names being ordered by lower-cased name, so an insert goes exactly
// where the search ends. With "anna" and "Bob" queued, "BOB" is dropped and the first spelling
// stays, while "Carl" goes last.
void tCloudNameQueue::Add(std::string_view name)
{
    const std::string key = UserCase::Lower(std::string(name));
    const auto at = std::lower_bound(m_names.begin(), m_names.end(), key,
                                     [](const std::string& a, const std::string& b) { return UserCase::Lower(a) < b; });
    if (at != m_names.end() && UserCase::Lower(*at) == key)
        return;
    m_names.insert(at, std::string(name));
}

// The queue must not be empty, as front() has no element to give then; the senders test Empty()
// first.
std::string tCloudNameQueue::TakeFirst()
{
    std::string name = std::move(m_names.front());
    m_names.erase(m_names.begin());
    return name;
}

tQueuedCloudUserUpdate::tQueuedCloudUserUpdate(std::uint8_t parts)
    : m_connector(std::make_unique<tWebConnector>()),
      m_dialog(CloudProgress::Create(CloudProgress::tKind::Sync)),
      m_parts(parts)
{
    m_connector->OnEditUser = [this](tAsyncHTTPSend&, std::int64_t) { HandleEditUser(); };
    m_connector->OnGetUser = [this](const std::string& name, tStream& document) { HandleGetUser(name, document); };
    m_connector->OnDone = [this](tWebConnectResult result, tAsyncHTTPSend& request, const tResponseData&) {
        HandleDone(result, request);
    };
    SetCredentials(UserFileList() ? UserFileList()->CurrentUser() : nullptr);
}

tQueuedCloudUserUpdate::~tQueuedCloudUserUpdate()
{
    // Members are destroyed in reverse order of declaration, which would take m_dialog away before
    // the connector whose handlers use it. The explicit reset turns that order around.
    m_connector.reset();
    if (m_dialog->Visible())
        m_dialog->SetModalResult(CloudProgress::mrCancel);
}

void tQueuedCloudUserUpdate::SetCredentials(const tUserInfo* user)
{
    if (!user)
        return;
    m_connector->SetAccount(user->cloudAccount);
    m_connector->SetUserName(user->cloudUsername);
    m_connector->SetPassword(user->GetCloudPassword());
}

void tQueuedCloudUserUpdate::AddUser(std::string_view cloudUserName)
{
    m_uploadQueue.Add(cloudUserName);
    m_downloadQueue.Add(cloudUserName);
}

void tQueuedCloudUserUpdate::AddUsersOfList(const tBasicUserFilterList& list, int first, int last)
{
    if (first < 0)
        first = 0;
    // With 10 users, -1 and -1 give 0 to 9, while 8 and 20 give 8 and 9 because the loop also
    // stops at Count(). An empty list leaves last at -1 and adds nothing.
    if (last < 0)
        last = list.Count() - 1;
    for (int i = first; i <= last && i < list.Count(); ++i)
        if (const tUserInfo* user = list.GetUser(i))
            AddUser(user->cloudUsername);
}

bool tQueuedCloudUserUpdate::RunUploads()
{
    m_keepGoing = true;
    SendNextUploads();
    // An error reported while the first round is still being sent resets m_pending to 0, and
    // RunProgress then returns true without a window. Testing m_keepGoing as well turns that case
    // into a failure.
    return RunProgress(true, LangText(kTxtUploading)) && m_keepGoing;
}

bool tQueuedCloudUserUpdate::RunDownloads()
{
    m_keepGoing = true;
    SendNextDownloads();
    return RunProgress(true, LangText(kTxtDownloading)) && m_keepGoing;
}

void tQueuedCloudUserUpdate::SendNextUploads()
{
    tUserFileList* store = UserFileList();
    // A name without a local profile is passed over without taking a slot:
    // a round of only such names would otherwise end the batch as done with
    // names still queued.
    while (m_pending < kMaxRequestsInFlight && !m_uploadQueue.Empty() && store) {
        const std::string name = m_uploadQueue.TakeFirst();
        std::unique_ptr<tUserInfo> looked;
        tUserInfo* user = store->LookupUser(name, false, &looked);
        if (!user)
            continue;
        tMemoryStream document;
        if (!user->WriteXml(m_parts, m_allowOverride, false, document, true))
            continue;
        // Counted before the call, so that a completion arriving inside EditUser finds its own
        // request in m_pending.
        ++m_pending;
        m_connector->EditUser(document);
    }
}

void tQueuedCloudUserUpdate::SendNextDownloads()
{
    while (m_pending < kMaxRequestsInFlight && !m_downloadQueue.Empty()) {
        ++m_pending;
        m_connector->GetUser(m_downloadQueue.TakeFirst());
    }
}

void tQueuedCloudUserUpdate::HandleEditUser()
{
    if (m_keepGoing)
        SendNextUploads();
}

void tQueuedCloudUserUpdate::HandleGetUser(const std::string& userName, tStream& document)
{
    // A fetched name without a local profile is ignored, but the refill below still runs, so the
    // rest of the queue goes on.
    if (tUserFileList* store = UserFileList()) {
        std::unique_ptr<tUserInfo> looked;
        if (tUserInfo* user = store->LookupUser(userName, false, &looked)) {
            if (user->ReadXml(true, document, false))
                (void)user->Save();   // a failed save leaves the old profile; the batch goes on
        }
    }
    if (m_keepGoing)
        SendNextDownloads();
}

void tQueuedCloudUserUpdate::HandleDone(tWebConnectResult result, tAsyncHTTPSend& request)
{
    --m_pending;
    if (result == weNoError) {
        if (m_pending <= 0)
            m_dialog->SetModalResult(CloudProgress::mrYes);
        return;
    }
    // Read before CancelAll, so the error box further down no longer needs the request.
    const int method = request.Tag;
    m_connector->CancelAll();
    m_pending = 0;
    const bool wasGoing = m_keepGoing;
    m_keepGoing = false;
    // Completions that arrive while the box is open find the batch stopped.
    if (wasGoing) {
        if (result == weUnknownAccount || result == weUnknownUser || result == weInvalidPassword ||
            result == weAccountInactive)
            Webconnect::ShowLoginProblem(result == weAccountInactive);
        else
            Webconnect::ShowCloudError(method, result, "");
    }
    m_dialog->SetModalResult(CloudProgress::mrNo);
}

bool tQueuedCloudUserUpdate::RunProgress(bool buttonEnabled, const std::string& text)
{
    // With nothing in flight no completion would come to close the window, so it is not opened.
    if (m_pending <= 0)
        return true;
    m_dialog->SetButtonEnabled(buttonEnabled);
    m_dialog->SetLabel(text);
    m_dialog->SetButtonCaption(LangText(CloudProgress::kTxtCancel));
    const int result = m_dialog->ShowModal();
    if (result == CloudProgress::mrCancel) {
        // Zeroing the count lets a later run start with all its slots free. Names not yet sent
        // stay queued; those already taken are not put back.
        m_connector->CancelAll();
        m_pending = 0;
    }
    return result == CloudProgress::mrYes;
}
