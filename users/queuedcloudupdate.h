#pragma once

// Uploads or downloads the profiles of many cloud users in one batch, at
// most five requests in flight, under a modal progress window; the first
// error stops the batch. One batch object per job, with its own connector
// and window. Main thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "users/cloudprogress.h"
#include "users/webconnector.h"

class tUserInfo;
class tBasicUserFilterList;

// Cloud user names, sorted without regard to case; a name that differs
// from a queued one only in case is not queued again.
class tCloudNameQueue {
public:
    void Add(std::string_view name);
    bool Empty() const { return m_names.empty(); }
    int Count() const { return static_cast<int>(m_names.size()); }
    const std::vector<std::string>& Names() const { return m_names; }
    std::string TakeFirst();
    void Clear() { m_names.clear(); }

private:
    std::vector<std::string> m_names;
};

inline constexpr int kMaxRequestsInFlight = 5;

class tQueuedCloudUserUpdate {
public:
    // parts: the profile sections each upload sends (timestamp with teacher
    // data, or timestamp with classes). Credentials of the current user.
    explicit tQueuedCloudUserUpdate(std::uint8_t parts);
    // Cancels what runs; a showing window ends with Cancel.
    ~tQueuedCloudUserUpdate();
    tQueuedCloudUserUpdate(const tQueuedCloudUserUpdate&) = delete;
    tQueuedCloudUserUpdate& operator=(const tQueuedCloudUserUpdate&) = delete;

    void SetCredentials(const tUserInfo* user);
    void AddUser(std::string_view cloudUserName);   // to both queues
    // first < 0: from the start; last < 0: to the end.
    void AddUsersOfList(const tBasicUserFilterList& list, int first, int last);

    // True when every queued name went through.
    bool RunUploads();
    bool RunDownloads();

    static constexpr int kTxtUploading = 7040;
    static constexpr int kTxtDownloading = 7056;

    tWebConnector& Connector() { return *m_connector; }
    ICloudProgress& ProgressDialog() { return *m_dialog; }
    const tCloudNameQueue& UploadQueue() const { return m_uploadQueue; }
    const tCloudNameQueue& DownloadQueue() const { return m_downloadQueue; }
    int PendingCount() const { return m_pending; }
    bool KeepGoing() const { return m_keepGoing; }

private:
    void SendNextUploads();
    void SendNextDownloads();
    void HandleEditUser();
    void HandleGetUser(const std::string& userName, tStream& document);
    void HandleDone(tWebConnectResult result, tAsyncHTTPSend& request);
    bool RunProgress(bool buttonEnabled, const std::string& text);

    std::unique_ptr<tWebConnector> m_connector;
    int m_pending = 0;
    tCloudNameQueue m_uploadQueue;
    tCloudNameQueue m_downloadQueue;
    bool m_keepGoing = false;
    std::unique_ptr<ICloudProgress> m_dialog;
    std::uint8_t m_parts;
    bool m_allowOverride = true;   // uploads replace newer profiles on the service
};
