#pragma once

// The cloud synchroniser the exercise kernel owns: keeps the logged-in cloud
// user's store in step with the online service (results merged, classes and
// the courses in use cached, profile, assignments and unsent results
// uploaded, a teacher's students listed page by page, results and courses
// deleted, courses published) under a modal progress window. Everything does
// nothing while cloud synchronisation is off for the current user.
// Main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "users/cloudprogress.h"
#include "users/queuedcloudupdate.h"
#include "users/webconnector.h"

class tUserInfo;

// Posted to the hidden common form, whose handler calls SyncAll.
inline constexpr unsigned WM_STARTCLOUDSYNC = 1026;

// What the synchroniser reaches in the layers above it; the shell sets these.
struct tCloudSyncHooks {
    Messages::IMessageReceiver* MainCommon = nullptr;   // receives WM_STARTCLOUDSYNC
    std::function<void()> RefreshTrainingModes;         // the home screen, after a full sync
    // Asks under which file name a course is published; false: cancelled.
    std::function<bool(std::string& fileName)> ChooseCloudCourseName;
    // Makes a listed course's title known (path with the cloud-cache macro).
    std::function<void(const std::string& path, const std::string& title)> AddCourseTitle;
};

class tCloudSync {
public:
    tCloudSync();
    virtual ~tCloudSync();
    tCloudSync(const tCloudSync&) = delete;
    tCloudSync& operator=(const tCloudSync&) = delete;

    // Cloud synchronisation is on for the current user.
    bool IsActive() const;
    // Posts WM_STARTCLOUDSYNC unless the start-up login went on offline.
    void PostDeferredSync();
    void SetCredentials(const tUserInfo* user);

    // Full synchronisation of the current user.
    void SyncAll();
    // Posts the results not yet sent, when nothing is pending.
    virtual void UploadResults();
    // Uploads the profile and the unsent results and waits for them.
    virtual void SyncBeforeExit();
    // Lists the teacher's students page by page; true when this call's
    // listing reached its last page.
    bool RequestUserList();
    // A complete new listing; profiles of this account that it did not list
    // are deleted, but only when the listing got to its end.
    void RefreshUserList();
    void SyncResultsOfUsers(const std::vector<std::string>& names);
    bool DeleteResultsBefore(const std::vector<std::string>& names, bool includeAssigned, double dateTime);
    // True when the window ended with Yes.
    bool DeleteResultsOfUsers(const std::vector<std::string>& names, bool includeAssigned, std::int64_t timeCode);
    // One editclass per class; nothing waits for them.
    void SendClassEdits(const tXMLclassList& classes);
    void MergeCloudClasses(const tXMLclassList& classes);
    bool PublishCourse(const std::string& path, bool nameGiven);
    bool DeleteCloudCourse(const std::string& fileName);

    // Shows the window while requests are pending (count < 1: marquee);
    // true when it ended with Yes, or at once when nothing is pending. A
    // window already showing is waited on, not shown again.
    bool RunProgress(bool buttonEnabled, const std::string& text, int count);

    tWebConnector& Connector() { return *m_connector; }
    ICloudProgress& ProgressDialog();
    int PendingCount() const { return m_pending; }
    const tCloudNameQueue& ResultUserQueue() const { return m_resultQueue; }
    const tCloudNameQueue& DeleteUserQueue() const { return m_deleteQueue; }
    bool UserListComplete() const { return m_userListComplete; }
    bool UserListRunning() const { return m_userListRunning; }

    // Set by the start-up login when the user went on without the service.
    bool WorkingOffline = false;
    // The kernel marks a stored course result for the upload while this is set.
    bool MarkResults = true;
    tCloudSyncHooks Hooks;

    static constexpr int kMaxUsersPerResultRequest = 31;
    static constexpr int kTxtDownloadFailed = 6158;
    static constexpr int kTxtCopyFailed = 5032;
    static constexpr int kTxtSyncNeeded = 7029;
    static constexpr int kTxtListingUsers = 7040;
    static constexpr int kTxtResultOf = 7041;
    static constexpr int kTxtStaleTitle = 7057;
    static constexpr int kTxtStaleText = 7058;
    static constexpr int kTxtDeletingCourse = 7070;

private:
    tUserInfo* Current() const;
    bool Wait() { return RunProgress(true, "", 0); }
    void CloseProgressWhenIdle();
    void AdvanceProgress(int step);

    tAsyncHTTPSend* RequestResults(const std::vector<std::string>& names);
    void SendNextResultRequests();
    void RequestClasses();
    void RequestTutorList();
    void UploadCurrentUser(bool allowOverride);
    void UploadAssignments();
    void PostUnsentResults();
    void DownloadUserCourses(tUserInfo& user);
    void SendNextDeleteRequests();

    void HandleDone(tWebConnectResult result, tAsyncHTTPSend& request, const tResponseData& reply);
    void HandleEditUser(std::int64_t serverTime);
    void HandleUserStale();
    void HandleGetResults(const tXMLresultResponse& lists, std::int64_t serverTime);
    void HandlePostResults(tAsyncHTTPSend& request);
    void HandleGetTutor(const tXMLtutorList& tutors);
    void HandleListTutors(const tXMLtutorList& tutors);
    void HandleListClasses(const tXMLclassList& classes);
    void HandleListUsers(tStream& document, std::int64_t serverTime);
    // Merges one user's downloaded results; false when the user has no profile.
    bool MergeResultsOfUser(const tXMLresultlist& list, std::int64_t serverTime);

    std::unique_ptr<tWebConnector> m_connector;
    int m_pending = 0;
    std::unique_ptr<ICloudProgress> m_dialog;
    tCloudNameQueue m_resultQueue;
    tCloudNameQueue m_deleteQueue;
    bool m_deleteIncludeAssigned = false;
    std::int64_t m_deleteBefore = -1;   // -1 while no deletion runs
    bool m_userListComplete = false;
    bool m_userListRunning = false;
    bool m_lastPageReached = false;     // of the listing RequestUserList started
    std::int64_t m_listingStamp = 0;    // the stored time the running listing repeats
    int m_processedUsers = 0;
    bool m_errorShown = false;
    // A results post ended without its reply: the service may hold it. Until a
    // results download of the user confirms what it holds, nothing is posted.
    bool m_postUncertain = false;
    bool m_postAfterConfirm = false;    // the held post goes once confirmed
    // Local time codes of the current user's results the service reported.
    std::int32_t m_serviceHasUser = -1;
    std::set<std::int64_t> m_serviceHas;
};
