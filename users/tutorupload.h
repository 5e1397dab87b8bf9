#pragma once

// Uploading one course file to the online service under the upload window:
// the whole file and its header go in one posttutor; a course of the same
// name on the service is replaced only after the user agrees. Main thread.

#include <memory>
#include <string>

#include "users/cloudprogress.h"
#include "users/webconnector.h"

class tTutorUpload {
public:
    // The connector carries the current user's cloud credentials.
    explicit tTutorUpload(ICloudProgress& dialog);

    // Reads the header and the whole file and sends them. A file that cannot
    // be read, or has no course header, ends the window with No and sends
    // nothing (false).
    bool StartUpload(const std::string& coursePath, bool overwrite);
    void HandleUploadDone(tWebConnectResult result, tAsyncHTTPSend& request);
    // The window closed: a running upload is cancelled.
    void CloseConnector() { m_connector.reset(); }

    tWebConnector* Connector() { return m_connector.get(); }
    const std::string& CoursePath() const { return m_coursePath; }

    static constexpr int kTxtReplaceCourse = 7025;

private:
    ICloudProgress& m_dialog;
    std::unique_ptr<tWebConnector> m_connector;
    std::string m_coursePath;
};

namespace CloudUpload {

// Shows a new upload window for the file and returns its modal result;
// started is false when nothing could be sent (the window then never shows).
int RunTutorUpload(const std::string& coursePath, bool overwrite, bool& started);

}   // namespace CloudUpload
