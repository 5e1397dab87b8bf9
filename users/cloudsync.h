#pragma once

// The cloud synchroniser that the exercise kernel owns. The online service is
// not reached yet: uploads and the exit sync do nothing. Main thread.

class tCloudSync {
public:
    tCloudSync() = default;
    virtual ~tCloudSync() = default;
    tCloudSync(const tCloudSync&) = delete;
    tCloudSync& operator=(const tCloudSync&) = delete;

    // Posts the results not yet sent (cloud sync on, no request pending).
    virtual void UploadResults();
    // Uploads the current user and the unsent results at program exit.
    virtual void SyncBeforeExit();

    // The kernel marks a course result for the cloud only while this is set.
    bool MarkResults = true;
};
