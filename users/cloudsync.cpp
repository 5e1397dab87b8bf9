/*
 * Synchronises the current user's results, profile, classes and course files with the online
 * service through one tWebConnector. A request raises m_pending before it is sent, its reply
 * handler may start follow-up requests, and HandleDone lowers the count; RunProgress keeps a modal
 * window up until the count reaches zero, a failure is reported or the user cancels. Results and
 * deletions wait in queues that are sent on in slots. After a post with an unknown outcome, the
 * service is asked what it holds before results go out again.
 */
#include "users/cloudsync.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <set>

#include "platform/atomicfile.h"
#include "platform/format.h"
#include "platform/langtexts.h"
#include "core/classes.h"
#include "core/coursestates.h"
#include "core/datafolder.h"
#include "core/datelocale.h"
#include "core/dialoghelpers.h"
#include "core/osfiles.h"
#include "core/results.h"
#include "core/userstore.h"
#include "users/tutorupload.h"

namespace {

constexpr std::string_view kCloudCacheMacro = "$$CLOUDCACHE$$/";
// Marks a results download that tells what the service holds after a post
// whose reply was lost.
constexpr std::uint64_t kConfirmsPost = 1;

bool IsLoginProblem(tWebConnectResult result)
{
    return result == weUnknownAccount || result == weUnknownUser || result == weInvalidPassword ||
           result == weAccountInactive;
}

// A downloaded result entry as a result: header, then its counted items.
// False for an entry shorter than it says or of no exercise (type 255).
bool BuildResult(const std::vector<std::uint8_t>& data, tResultInfo& result, bool& match)
{
    // The size is checked before the header is read, because FromBytes gets a bare pointer without
    // a length.
    if (data.size() < static_cast<std::size_t>(kResultHeaderSize))
        return false;
    result.Header.FromBytes(data.data());
    // The count comes from the entry itself and is checked against the size: with 3 items the data
    // needs the header plus 3 * kResultItemSize bytes. Bytes beyond that are ignored.
    const std::size_t count = result.Header.ItemCount;
    if (data.size() < kResultHeaderSize + count * kResultItemSize || result.Header.ExerciseType == 255)
        return false;
    tFileResultExtV6 items(count);
    for (std::size_t i = 0; i < count; ++i)
        items[i].FromBytes(data.data() + kResultHeaderSize + i * kResultItemSize);
    result.SetItems(items);
    // Computed on the header as it came, before the merge changes user ID and flags. A mismatch
    // does not reject the entry; the caller decides what to do with the check.
    match = result.Header.Check == tResultInfo::CalcCheck(result.Header, items);
    return true;
}

// The counterpart of BuildResult: header first, then the stored items one after another at fixed
// size.
std::vector<std::uint8_t> EntryBytes(const tResultInfo& result)
{
    const tFileResultExtV6 items = result.GetStoredItems();
    std::vector<std::uint8_t> bytes(kResultHeaderSize + items.size() * kResultItemSize);
    result.Header.ToBytes(bytes.data());
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i].ToBytes(bytes.data() + kResultHeaderSize + i * kResultItemSize);
    return bytes;
}

}   // namespace

tCloudSync::tCloudSync()
    : m_connector(std::make_unique<tWebConnector>())
{
    // The handlers capture this; the destructor therefore drops the connector before the other
    // members go.
    tWebConnector& c = *m_connector;
    c.OnEditUser = [this](tAsyncHTTPSend&, std::int64_t time) { HandleEditUser(time); };
    c.OnUserStale = [this](tAsyncHTTPSend&) { HandleUserStale(); };
    c.OnGetResults = [this](const tXMLresultResponse& lists, std::int64_t time) { HandleGetResults(lists, time); };
    c.OnPostResults = [this](tAsyncHTTPSend& request, const tResponseData&) { HandlePostResults(request); };
    c.OnDeleteResults = [this] { SendNextDeleteRequests(); };
    c.OnGetTutor = [this](const tXMLtutorList& tutors) { HandleGetTutor(tutors); };
    c.OnListTutors = [this](const tXMLtutorList& tutors) { HandleListTutors(tutors); };
    c.OnListClasses = [this](const tXMLclassList& classes) { HandleListClasses(classes); };
    c.OnListUsers = [this](tStream& document, std::int64_t time) { HandleListUsers(document, time); };
    c.OnDone = [this](tWebConnectResult result, tAsyncHTTPSend& request, const tResponseData& reply) {
        HandleDone(result, request, reply);
    };
}

tCloudSync::~tCloudSync()
{
    // A modal wait still running is ended with Cancel, as no completion will come to end it.
    if (m_dialog && m_dialog->Visible())
        m_dialog->SetModalResult(CloudProgress::mrCancel);
    m_connector.reset();
}

// Made on first use: the synchroniser may exist before the windows do.
ICloudProgress& tCloudSync::ProgressDialog()
{
    if (!m_dialog)
        m_dialog = CloudProgress::Create(CloudProgress::tKind::Sync);
    return *m_dialog;
}

tUserInfo* tCloudSync::Current() const { return UserFileList() ? UserFileList()->CurrentUser() : nullptr; }

bool tCloudSync::IsActive() const { return Current() && UserFileList()->IsCloudSyncActive(); }

// Posts a message instead of calling SyncAll, so the work starts from the message loop and not
// inside the caller.
void tCloudSync::PostDeferredSync()
{
    if (!WorkingOffline)
        (void)Messages::PostMessage(Hooks.MainCommon, WM_STARTCLOUDSYNC, 0, 0);   // no form yet: nothing to run
}

void tCloudSync::SetCredentials(const tUserInfo* user)
{
    // Without a user the connector keeps the credentials it has.
    if (!user)
        return;
    m_connector->SetAccount(user->cloudAccount);
    m_connector->SetUserName(user->cloudUsername);
    m_connector->SetPassword(user->GetCloudPassword());
}

// ---- the progress window and completions ----

bool tCloudSync::RunProgress(bool buttonEnabled, const std::string& text, int count)
{
    // Nothing under way counts as success, and no window appears.
    if (m_pending <= 0)
        return true;
    // A count below 1 means the amount is unknown, so the bar just runs; otherwise it starts at 1
    // of count.
    if (count < 1) {
        ProgressDialog().SetBarStyle(CloudProgress::tBarStyle::Marquee);
    } else {
        ProgressDialog().SetBarStyle(CloudProgress::tBarStyle::Normal);
        ProgressDialog().SetMaximum(count);
        ProgressDialog().SetPosition(1);
    }
    // The window may be up already when a reply handler starts more work. Then this call waits
    // within the showing window, and an empty text leaves its label alone.
    const bool visible = ProgressDialog().Visible();
    if (!text.empty())
        ProgressDialog().SetLabel(text);
    else if (!visible)
        ProgressDialog().SetLabel(LangText(CloudProgress::kTxtSyncLabel));
    ProgressDialog().SetButtonEnabled(buttonEnabled);
    const int result = visible ? ProgressDialog().WaitForModalResult() : ProgressDialog().ShowModal();
    // Cancel drops what is in flight and what is still queued, and sets the count to zero because
    // the cancelled requests are no longer waited for. An interrupted user listing is marked as
    // not running, so that it can be started again.
    if (result == CloudProgress::mrCancel) {
        m_connector->CancelAll();
        m_pending = 0;
        m_resultQueue.Clear();
        m_deleteQueue.Clear();
        if (m_userListRunning) {
            m_userListRunning = false;
            m_userListComplete = false;
        }
    }
    return result == CloudProgress::mrYes;
}

// Closes with mrYes at a count of exactly zero; a handler that has started a follow-up request
// keeps the window up through the raised count.
void tCloudSync::CloseProgressWhenIdle()
{
    if (ProgressDialog().Visible() && m_pending == 0)
        ProgressDialog().SetModalResult(CloudProgress::mrYes);
}

void tCloudSync::AdvanceProgress(int step)
{
    // The label speaks of position and maximum, which mean nothing on a running bar. At position 1
    // of 20, a step of 1 shows 2 and 20.
    if (!ProgressDialog().Visible() || ProgressDialog().BarStyle() != CloudProgress::tBarStyle::Normal)
        return;
    ProgressDialog().SetPosition(ProgressDialog().Position() + step);
    ProgressDialog().SetLabel(SafeFormat(LangText(kTxtResultOf), {ProgressDialog().Position(), ProgressDialog().Maximum()}));
}

// Ends one counted request. The order matters: a held post is sent first, then the count drops,
// then freed slots are filled from the queue, and only then is the window closed or the failure
// reported.
void tCloudSync::HandleDone(tWebConnectResult result, tAsyncHTTPSend& request, const tResponseData& reply)
{
    const int method = request.Tag;
    // Before the count drops, so a waiting window stays up for the held post.
    if (method == Webconnect::wmPostResults && result != weNoError)
        m_postUncertain = true;   // lost or refused: the next post asks first
    if (method == Webconnect::wmGetResults && request.UserData == kConfirmsPost) {
        // The flag is taken and cleared before posting, so a held post goes out once. If the
        // confirming download failed, the post is dropped and m_postUncertain stays, so the next
        // attempt asks again.
        const bool post = m_postAfterConfirm;
        m_postAfterConfirm = false;
        if (result == weNoError) {
            m_postUncertain = false;
            // Posting raises the count before it is lowered below: 1 becomes 2 and then 1, so the
            // window does not see zero in between.
            if (post)
                PostUnsentResults();
        }
    }
    --m_pending;
    // After the count drops, since the free slots are worked out from m_pending.
    if (method == Webconnect::wmGetResults)
        SendNextResultRequests();
    // A stale profile is no failure here; HandleUserStale puts the question to the user.
    if (result == weNoError || result == weUserStale) {
        CloseProgressWhenIdle();
    } else {
        // A failure ends the student listing too, so that RequestUserList can start over.
        if (m_userListRunning) {
            m_userListRunning = false;
            m_userListComplete = false;
        }
        // While the window is hidden, failures are not reported.
        if (ProgressDialog().Visible()) {
            if (IsLoginProblem(result)) {
                if (!m_errorShown) {
                    // Set before the box opens: its message loop may deliver further failures,
                    // which would otherwise open boxes of their own.
                    m_errorShown = true;
                    Webconnect::ShowLoginProblem(result == weAccountInactive);
                }
                ProgressDialog().SetModalResult(CloudProgress::mrNo);
            } else if (result == weTutorNotFound && method != Webconnect::wmDeleteTutor) {
                CloseProgressWhenIdle();   // a course gone from the service is skipped
            } else {
                if (!m_errorShown) {
                    m_errorShown = true;
                    const std::string extra = reply.ErrorText;   // the box's loop may bring other replies
                    Webconnect::ShowCloudError(method, result, extra);
                }
                ProgressDialog().SetModalResult(CloudProgress::mrNo);
            }
        }
    }
    // Once no request is left, the next run may report an error again.
    if (m_pending <= 0)
        m_errorShown = false;
}

// ---- full synchronisation ----

void tCloudSync::SyncAll()
{
    if (!IsActive())
        return;
    Wait();
    // Fetched after Wait rather than before, and checked again, since the current user may have
    // changed by then.
    tUserInfo* user = Current();
    if (!user)
        return;
    SetCredentials(user);
    // The results and class requests share one progress run, which also covers the course files
    // that HandleListClasses goes on to request.
    RequestResults({user->cloudUsername});
    RequestClasses();
    // Course states are checked against the cache only after a complete run:
    // after a failed download or Skip the files would be missing and the
    // user's progress in them dropped.
    if (RunProgress(true, "", 0) && Current())
        Current()->CheckCourseStates(true);
    if (Hooks.RefreshTrainingModes)
        Hooks.RefreshTrainingModes();
    // Runs after a cancelled or failed download as well; UploadResults itself declines while
    // requests are still counted.
    UploadResults();
}

void tCloudSync::UploadResults()
{
    if (IsActive() && m_pending <= 0)
        PostUnsentResults();
}

void tCloudSync::SyncBeforeExit()
{
    Wait();
    // Nothing goes out without the user's name: the service would file it under nobody.
    if (!m_connector->Account().empty() && !m_connector->UserName().empty()) {
        // Both requests start before the wait below, so one window covers them and the assignments
        // that follow a successful profile upload.
        UploadCurrentUser(false);
        PostUnsentResults();
    }
    RunProgress(true, "", 0);
}

// ---- results ----

tAsyncHTTPSend* tCloudSync::RequestResults(const std::vector<std::string>& names)
{
    // Asks for the results that are new since each user's last sync. Names without a profile are
    // left out; when no name is left, nothing is sent or counted and the result is null.
    tUserFileList* store = UserFileList();
    if (!store)
        return nullptr;
    tXMLresultRequestList users;
    for (const std::string& name : names) {
        // A listed user is read as it is in memory: reloading it from its
        // file would drop what is not saved yet (the time of the last
        // results post among it, so the same results would go again).
        std::unique_ptr<tUserInfo> looked;
        const tUserInfo* user = store->FindUserByName(name, false);
        if (!user)
            user = store->LookupUser(name, false, &looked);
        // Only the time is taken from a looked-up user, who goes away with this round of the loop.
        // A negative time is sent as 0.
        if (user)
            users.push_back({name, std::max<std::int64_t>(user->cloudLastSyncServertime, 0)});
    }
    if (users.empty())
        return nullptr;
    // A download that includes the current user can settle a doubtful post. Marking it lets
    // HandleDone recognise it among other results requests.
    const tUserInfo* current = Current();
    const bool confirms = m_postUncertain && current &&
                          std::any_of(users.begin(), users.end(), [&](const tXMLresultRequest& r) {
                              return r.UserName == current->cloudUsername;
                          });
    ++m_pending;
    tAsyncHTTPSend* request = m_connector->GetResults(users);
    if (request && confirms)
        request->UserData = kConfirmsPost;
    return request;
}

void tCloudSync::SendNextResultRequests()
{
    // Requests of any kind take up slots. If the limit were 4 and one request were running, slots
    // 1 to 3 would send three more.
    for (int slot = m_pending; slot < kMaxRequestsInFlight; ++slot) {
        std::vector<std::string> names;
        // Names are bundled up to the limit per request; an empty queue leaves the remaining slots
        // unused.
        while (!m_resultQueue.Empty() && static_cast<int>(names.size()) < kMaxUsersPerResultRequest)
            names.push_back(m_resultQueue.TakeFirst());
        if (!names.empty())
            RequestResults(names);
    }
}

void tCloudSync::SyncResultsOfUsers(const std::vector<std::string>& names)
{
    if (!IsActive() || names.empty())
        return;
    // Earlier work is waited for before the queue is filled, so its replies do not move this run's
    // bar.
    Wait();
    for (const std::string& name : names)
        m_resultQueue.Add(name);
    // Read before sending starts, because SendNextResultRequests takes names out of the queue.
    const int count = m_resultQueue.Count();
    SendNextResultRequests();
    RunProgress(true, SafeFormat(LangText(kTxtResultOf), {1, count}), count);
}

void tCloudSync::HandleGetResults(const tXMLresultResponse& lists, std::int64_t serverTime)
{
    for (const tXMLresultlist& list : lists) {
        // The bar moves for a user without new results too, since its maximum counts users and not
        // results.
        AdvanceProgress(1);
        if (list.Results.empty())
            continue;
        // A list for someone without a profile here ends the merge of this reply.
        if (!MergeResultsOfUser(list, serverTime))
            return;
    }
    ResultFileList().Clear();
}

// Brings one user's downloaded results into the result file. False means there is no such profile;
// a file that could not be written still returns true, so the other lists of the reply are merged.
bool tCloudSync::MergeResultsOfUser(const tXMLresultlist& list, std::int64_t serverTime)
{
    tUserInfo* user = UserFileList() ? UserFileList()->FindUserByName(list.UserName, false) : nullptr;
    if (!user)
        return false;
    tResultFileList file;
    (void)file.LoadUser(user->userID);   // no file yet: an empty list
    // The keys tell which results are already in the file. They are kept up to date during the
    // merge, so an entry that comes twice in one reply is added once.
    std::set<std::string> keys;
    for (int i = 0; i < file.Count(); ++i)
        keys.insert(file.Key(i));
    // Notes for the current user which start times the service holds, so that PostUnsentResults
    // can leave them out. The set belongs to one user and is emptied when another becomes current;
    // inactive entries are taken out again.
    if (const tUserInfo* current = Current(); current && current->userID == user->userID) {
        if (m_serviceHasUser != user->userID)
            m_serviceHas.clear();
        m_serviceHasUser = user->userID;
        for (const tXMLresultData& downloaded : list.Results) {
            if (downloaded.Inactive)
                m_serviceHas.erase(downloaded.LocalTime);
            else
                m_serviceHas.insert(downloaded.LocalTime);
        }
    }
    bool changed = false;
    for (const tXMLresultData& downloaded : list.Results) {
        auto result = std::make_shared<tResultInfo>();
        bool match = false;
        // An entry that cannot be read is passed over and the rest of the list is still merged.
        if (!BuildResult(downloaded.Data, *result, match))
            continue;
        const std::string key = DataAxs::ResultSortKey(*result);
        const bool present = keys.count(key) > 0;
        // An active entry that is missing here is added, and an inactive one that is present is
        // deleted. Known active and unknown inactive entries change nothing.
        if (!present && !downloaded.Inactive) {
            // The local user ID and the cleared flag change the header, which goes into the check;
            // a check that matched is therefore computed anew.
            DataAxs::SetResultUserId(result->Header, user->userID);
            // Clears the lowest bit and leaves the others: flags 3 become 2, so the
            // assigned-course bit that PostUnsentResults tests survives.
            result->Header.Flags &= static_cast<std::uint16_t>(~1u);
            // A result whose check did not match keeps the stored one.
            if (match)
                result->Header.Check = result->ComputeCheck();
            result->SetMatchFlag(result->Header.Check);
            file.AddResult(result);
            keys.insert(key);
            changed = true;
        } else if (downloaded.Inactive && present) {
            // Goes backwards so that a deletion does not shift entries still to be visited, and
            // runs to the end so that copies with the same key go too.
            for (int i = file.Count() - 1; i >= 0; --i)
                if (file.Key(i) == key)
                    file.Delete(i);
            keys.erase(key);
            changed = true;
        }
    }
    if (changed) {
        // Stored time stays when the merge could not be written, so the same
        // results come again next time.
        if (!file.SaveWithBackup(false))
            return true;
        // Makes the summary count as not loaded, because it was built before the merge.
        user->ResultSummary.Loaded = false;
    }
    // The time moves on only after the result file is written, or when the reply brought no
    // change.
    user->cloudLastSyncServertime = serverTime;
    (void)user->Save();   // a failed save only means this reply is merged again later
    return true;
}

// Sends what the service is not known to hold. While an earlier post is in doubt it only starts a
// confirming download, and HandleDone calls it again when that succeeds.
void tCloudSync::PostUnsentResults()
{
    tUserInfo* user = Current();
    if (!IsActive() || !user || user->cloudUsername.empty())
        return;
    // The service may hold what went out last: ask it before anything goes again.
    if (m_postUncertain) {
        // One confirming download is enough: while a post is held, no second one starts. The post
        // is held only if a request really went out.
        if (!m_postAfterConfirm && RequestResults({user->cloudUsername}))
            m_postAfterConfirm = true;
        return;
    }
    tResultFileList file;
    if (!file.LoadUserFrom(*user))
        return;
    // The noted start times count only if they were collected for this user.
    const bool known = m_serviceHasUser == user->userID;
    tXMLresultlist list;
    list.UserName = user->cloudUsername;
    bool skipped = false;
    double firstToSend = 0;
    for (int i = 0; i < file.Count(); ++i) {
        const tResultInfo& result = *file.GetResult(i);
        tXMLresultData data;
        data.LocalTime = Webconnect::EncodeLocalTime(result.Header.StartTime);
        // The service reported this one: sending it again would store a copy.
        if (known && m_serviceHas.count(data.LocalTime)) {
            skipped = true;
            continue;
        }
        // Finds the earliest start time to send. The empty list marks the first one, as the
        // initial 0 would otherwise pass for the earliest.
        if (list.Results.empty() || result.Header.StartTime < firstToSend)
            firstToSend = result.Header.StartTime;
        data.AssignedCourseResult = (result.Header.Flags & 2) != 0;
        data.Data = EntryBytes(result);
        list.Results.push_back(std::move(data));
    }
    if (skipped) {
        // What the service holds counts as sent; only results dated from the
        // first one still to send on stay unsent (the cut-off is exclusive).
        const double sentUpTo =
            list.Results.empty() ? DateLocale::Now() : std::nextafter(firstToSend, -HUGE_VAL);
        // If 10.0 and 12.0 are held and 11.0 is still to send, the cut-off becomes the largest
        // double below 11.0, so 11.0 stays unsent should this post fail. With nothing to send it
        // becomes the present time. The maximum keeps it from moving back.
        user->cloudLastSyncLocaltime = std::max(user->cloudLastSyncLocaltime, sentUpTo);
    }
    if (list.Results.empty())
        return;
    ++m_pending;
    // The time of sending travels with the request as the bits of a double. HandlePostResults
    // makes it the new cut-off, so results finished while the request runs still count as unsent.
    m_connector->PostResults(list, std::bit_cast<std::uint64_t>(DateLocale::Now()));
}

void tCloudSync::HandlePostResults(tAsyncHTTPSend& request)
{
    if (tUserInfo* user = Current())
        user->cloudLastSyncLocaltime = std::bit_cast<double>(request.UserData);
}

// ---- profile and assignments ----

void tCloudSync::UploadCurrentUser(bool allowOverride)
{
    tUserInfo* user = Current();
    if (!IsActive() || !user)
        return;
    // The document is written before anything is counted; if that fails, no request is left for a
    // window to wait on.
    tMemoryStream document;
    if (!user->WriteXml(kSectionTimestamp | kSectionUserData, allowOverride, false, document, true))
        return;
    ++m_pending;
    m_connector->EditUser(document);
}

void tCloudSync::HandleEditUser(std::int64_t serverTime)
{
    if (tUserInfo* user = Current()) {
        // Keeps the service's time of the change, not the local one, as the date of the profile.
        user->cloudProfileLastModified = serverTime;
        (void)user->Save();   // kept in memory; saved again with the next change
    }
    // Assignments go in a request of their own, after the profile has been accepted.
    UploadAssignments();
}

void tCloudSync::UploadAssignments()
{
    tUserInfo* user = Current();
    if (!IsActive() || !user)
        return;
    tMemoryStream document;
    if (!user->WriteXml(kSectionClassData, false, false, document, true))
        return;
    ++m_pending;
    m_connector->EditAssignments(document);
}

void tCloudSync::HandleUserStale()
{
    // Yes sends the same sections again with the override allowed; any other answer leaves the
    // service's profile as it is.
    if (DialogHelpers::ShowAppMessageBox(LangText(kTxtStaleTitle), LangText(kTxtStaleText),
                                         DialogHelpers::mbYesNoWarning) == DialogHelpers::idYes)
        UploadCurrentUser(true);
}

// ---- classes and courses ----

void tCloudSync::RequestClasses()
{
    ++m_pending;
    m_connector->ListClasses();
}

void tCloudSync::HandleListClasses(const tXMLclassList& classes)
{
    // The merge comes first, because DownloadUserCourses reads the course files from the updated
    // class list.
    MergeCloudClasses(classes);
    if (tUserInfo* user = Current())
        DownloadUserCourses(*user);
}

// Makes the local class list match the reply for the current user's account: listed classes are
// updated or added, unlisted ones deleted. An empty reply thus removes the account's cloud
// classes.
void tCloudSync::MergeCloudClasses(const tXMLclassList& classes)
{
    tClassList* list = ClassList();
    const tUserInfo* user = Current();
    if (!list || !user)
        return;
    const std::string account = user->cloudAccount;
    for (const tXMLclassData& cloud : classes) {
        // A queued course name that is not a bare file name is not followed.
        const std::string path = cloud.CourseTeacherQueue.empty() ||
                                         !CourseStates::IsSafeCloudFileName(cloud.CourseTeacherQueue)
                                     ? std::string()
                                     : std::string(kCloudCacheMacro) + cloud.CourseTeacherQueue;
        tClassInfo* found = nullptr;
        for (int i = 0; i < list->Count() && !found; ++i) {
            // Account and cloud ID must both match; the same ID under another account is treated
            // as a different class.
            tClassInfo* local = list->GetClass(i);
            if (local->GetOwnerAccount() == account && local->CloudId() == cloud.Id)
                found = local;
        }
        // A new class lives only for this round. Saving writes its record, and the reload at the
        // end brings it into the list.
        tClassInfo made;
        tClassInfo& record = found ? *found : made;
        if (!found) {
            made.SetIds(0, cloud.Id);
            made.SetOwnerAccount(account);
        }
        record.SetName(cloud.Title);
        (void)record.SetCoursePath(path);   // a path too long is refused and reported
        (void)list->SaveClassRecord(record);   // reloaded below; a failed write shows as a missing class
    }
    // Only this account's classes: another school's classes on the same
    // machine, and their students' enrolments, are not this reply's to drop.
    for (int i = list->Count() - 1; i >= 0; --i) {
        tClassInfo* local = list->GetClass(i);
        const bool listed = std::any_of(classes.begin(), classes.end(),
                                        [&](const tXMLclassData& c) { return c.Id == local->CloudId(); });
        // The test for a positive ID spares purely local classes, which ClassAdmin makes with
        // cloud ID -1.
        if (local->CloudId() > 0 && local->GetOwnerAccount() == account && !listed)
            (void)list->DeleteClass(local);
    }
    (void)list->LoadFromFile();
}

void tCloudSync::DownloadUserCourses(tUserInfo& user)
{
    std::vector<std::string> names;
    user.CurrentMode.ListCourseFilesInUse(names);
    if (const tClassList* list = ClassList())
        list->ListCloudCourseFiles(names, user.CloudClasses.GetClassIDs());
    // std::unique removes only neighbouring duplicates, so the names are sorted first: b, a, b
    // becomes a, b and each course is fetched once.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::string& name : names) {
        if (name.empty())
            continue;
        // Counted and sent one per course, without the slot limit that results and deletions keep.
        ++m_pending;
        m_connector->GetTutor(name);
    }
}

void tCloudSync::HandleGetTutor(const tXMLtutorList& tutors)
{
    const tXMLtutorList copy = tutors;   // the boxes' loops may bring other replies
    for (const tXMLtutorData& tutor : copy) {
        // Only a bare file name becomes a file in the cache; a failed write
        // keeps the copy that was there.
        const bool written = CourseStates::IsSafeCloudFileName(tutor.FileName) &&
                             Files::ReplaceContentsLocked(DataAxs::Folders().CloudCacheDir + tutor.FileName,
                                                          tutor.Data) == 0;
        // A failure is reported per file, and the loop goes on with the remaining courses.
        if (!written)
            DialogHelpers::ShowInfoMessage(LangText(kTxtDownloadFailed), tutor.FileName);
    }
}

void tCloudSync::RequestTutorList()
{
    ++m_pending;
    m_connector->ListTutors();
}

void tCloudSync::HandleListTutors(const tXMLtutorList& tutors)
{
    // The titles have no other use here, so without the hook the reply is dropped.
    if (!Hooks.AddCourseTitle)
        return;
    for (const tXMLtutorData& tutor : tutors)
        if (CourseStates::IsSafeCloudFileName(tutor.FileName))
            Hooks.AddCourseTitle(std::string(kCloudCacheMacro) + tutor.FileName, tutor.Title);
}

// ---- the student list ----

bool tCloudSync::RequestUserList()
{
    // False also when the list is complete already; RefreshUserList therefore clears that flag
    // before it calls.
    if (m_userListComplete || m_userListRunning)
        return false;
    Wait();
    tUserInfo* user = Current();
    if (!user)
        return false;
    RequestTutorList();
    m_processedUsers = 0;
    m_userListRunning = true;
    m_lastPageReached = false;
    // The stamp is fixed for the whole listing, so that later pages are asked for with the same
    // starting point as the first.
    m_listingStamp = user->GetSyncStamp();
    ++m_pending;
    m_connector->ListUsers("", std::to_string(m_listingStamp), "");
    RunProgress(true, LangText(kTxtListingUsers), 0);
    // Reports whether the last page came in, not how the window closed; the tutor list requested
    // alongside can fail on its own.
    return m_lastPageReached;
}

void tCloudSync::HandleListUsers(tStream& document, std::int64_t serverTime)
{
    int count = -1;
    std::string cursor;
    (void)tUserFileListV61::ReadCloudUserListInfo(document, count, cursor);
    // A cursor means more pages. The next one is requested before this page is applied, which
    // keeps the count above zero.
    if (!cursor.empty()) {
        ++m_pending;
        m_connector->ListUsers("", std::to_string(m_listingStamp), cursor);
        if (ProgressDialog().Visible() && count > 0) {
            ProgressDialog().SetBarStyle(CloudProgress::tBarStyle::Normal);
            ProgressDialog().SetMaximum(count);
            // Shows the users of earlier pages, as this page is added below: with 250 users in
            // pages of 100, the bar stands at 0 after the first page and at 100 after the second.
            ProgressDialog().SetPosition(m_processedUsers);
        }
    } else {
        if (tUserInfo* user = Current()) {
            // The time is stored with the last page only, so an interrupted listing leaves the old
            // one in place.
            user->cloudLastTeacherSyncServertime = serverTime;
            (void)user->Save();   // kept in memory for this run
        }
        m_userListRunning = false;
        m_userListComplete = true;
        m_lastPageReached = true;
    }
    if (auto* store = dynamic_cast<tUserFileListV61*>(UserFileList()))
        m_processedUsers += store->ApplyCloudUserList(document);
}

void tCloudSync::RefreshUserList()
{
    tUserFileList* store = UserFileList();
    tUserInfo* user = Current();
    if (!store || !user)
        return;
    // Everything that marks users as listed is reset before the request: the completion flag, the
    // last sync time and the mark on each profile.
    m_userListComplete = false;
    user->cloudLastTeacherSyncServertime = 0;
    for (int i = 0; i < store->Count(); ++i)
        store->GetUser(i)->ListSynced = false;
    // Unlisted profiles go only after a listing that reached its last page:
    // after Skip, an error or a listing already running, "unlisted" means
    // nothing yet.
    if (RequestUserList())
        store->DeleteOtherProfilesOfCloudUser();
}

// ---- deletions, class edits, courses on the service ----

bool tCloudSync::DeleteResultsOfUsers(const std::vector<std::string>& names, bool includeAssigned,
                                      std::int64_t timeCode)
{
    if (!IsActive() || names.empty())
        return false;
    Wait();
    // The cut-off and the flag below are members because later requests are sent from the
    // OnDeleteResults handler, after this call's first batch.
    m_deleteBefore = timeCode;
    for (const std::string& name : names)
        m_deleteQueue.Add(name);
    m_deleteIncludeAssigned = includeAssigned;
    SendNextDeleteRequests();
    const bool done = RunProgress(true, "", 0);
    // Back to -1 once the run has ended, so the cut-off does not carry over.
    m_deleteBefore = -1;
    return done;
}

bool tCloudSync::DeleteResultsBefore(const std::vector<std::string>& names, bool includeAssigned, double dateTime)
{
    return DeleteResultsOfUsers(names, includeAssigned, Webconnect::EncodeLocalTime(dateTime));
}

void tCloudSync::SendNextDeleteRequests()
{
    // One user goes into each request, and sending stops at the slot limit or with an empty queue;
    // OnDeleteResults calls in again for the rest.
    for (int slot = m_pending; slot < kMaxRequestsInFlight; ++slot) {
        if (m_deleteQueue.Empty())
            return;
        ++m_pending;
        m_connector->DeleteResults(m_deleteQueue.TakeFirst(), m_deleteIncludeAssigned, m_deleteBefore);
    }
}

// Counts and sends the edits but opens no window; waiting for them is up to the caller.
void tCloudSync::SendClassEdits(const tXMLclassList& classes)
{
    for (const tXMLclassData& c : classes) {
        ++m_pending;
        m_connector->EditClass(c);
    }
}

// Puts the course into the cloud cache, lets the user choose its name there unless one was given,
// and uploads that copy. True means the upload ended with mrYes.
bool tCloudSync::PublishCourse(const std::string& path, bool nameGiven)
{
    if (!IsActive()) {
        DialogHelpers::ShowAppMessageBox(LangText(kTxtSyncNeeded), "", DialogHelpers::mbIconError);
        return false;
    }
    const std::string cache = DataAxs::Folders().CloudCacheDir;
    const std::string source = DataAxs::ExpandPathMacros(path);
    std::string target = cache + CourseStates::FileNamePart(source);
    // A course already in the cache is its own target and needs no copy.
    if (source != target && !OSCommon::CopyFileFork(source, target, false)) {
        DialogHelpers::ShowAppMessageBox(LangText(kTxtCopyFailed), "", DialogHelpers::mbIconError);
        return false;
    }
    if (!nameGiven) {
        std::string chosen = CourseStates::FileNamePart(target);
        if (!Hooks.ChooseCloudCourseName || !Hooks.ChooseCloudCourseName(chosen))
            return false;
        // The chooser may return the name unchanged; then the copy made above is uploaded as it
        // is.
        if (chosen != CourseStates::FileNamePart(target)) {
            const std::string renamed = cache + chosen;
            if (!OSCommon::CopyFileFork(target, renamed, false)) {
                DialogHelpers::ShowAppMessageBox(LangText(kTxtCopyFailed), "", DialogHelpers::mbIconError);
                return false;
            }
            // Removed only after the renamed copy exists, so a failed copy leaves the course under
            // its first name.
            std::remove(target.c_str());
            target = renamed;
        }
    }
    bool started = false;
    const int result = CloudUpload::RunTutorUpload(target, false, started);
    // An upload that never started has shown no window of its own result, so the error is reported
    // here.
    if (!started) {
        Webconnect::ShowCloudErrorBrief(false, Webconnect::wmPostTutor, weUnknownError);
        return false;
    }
    return result == CloudProgress::mrYes;
}

bool tCloudSync::DeleteCloudCourse(const std::string& fileName)
{
    Wait();
    ++m_pending;
    m_connector->DeleteTutor(fileName);
    const bool deleted = RunProgress(true, LangText(kTxtDeletingCourse), 0);
    // The cached copy goes only after the service has confirmed the deletion, and only for a bare
    // file name, since the name is appended to the folder path. After Cancel or an error it stays.
    if (deleted && CourseStates::IsSafeCloudFileName(fileName))
        std::remove((DataAxs::Folders().CloudCacheDir + fileName).c_str());
    return deleted;
}
