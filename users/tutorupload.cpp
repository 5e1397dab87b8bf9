/*
 * Sends one course file to the online service and turns the outcome into the modal result of the
 * upload window. StartUpload posts the file through the connector, whose OnDone leads to
 * HandleUploadDone; that sets Yes or No, or calls StartUpload again with overwrite on. Closing the
 * window destroys the connector, so m_connector has to be tested again after anything that waits.
 */
#include "users/tutorupload.h"

#include "platform/langtexts.h"
#include "core/coursestates.h"
#include "core/dialoghelpers.h"
#include "core/userstore.h"
#include "courses/tutorheader.h"

tTutorUpload::tTutorUpload(ICloudProgress& dialog) : m_dialog(dialog), m_connector(std::make_unique<tWebConnector>())
{
    if (const tUserInfo* user = UserFileList() ? UserFileList()->CurrentUser() : nullptr) {
        m_connector->SetAccount(user->cloudAccount);
        m_connector->SetUserName(user->cloudUsername);
        m_connector->SetPassword(user->GetCloudPassword());
    }
    m_connector->OnDone = [this](tWebConnectResult result, tAsyncHTTPSend& request, const tResponseData&) {
        HandleUploadDone(result, request);
    };
}

bool tTutorUpload::StartUpload(const std::string& coursePath, bool overwrite)
{
    // Kept for the overwrite retry, which passes this same member back in; the assignment is then
    // a self-assignment, which std::string allows.
    m_coursePath = coursePath;
    const std::unique_ptr<tTutorHeaderV6> header = TutorAxs::ReadCourseHeader(coursePath);
    tMemoryStream file;
    // Tested left to right: the header must exist before its FileName is used to load the data.
    if (!header || !m_connector || !file.LoadFromFile(header->FileName)) {
        m_dialog.SetModalResult(CloudProgress::mrNo);
        return false;
    }
    tXMLtutorData tutor;
    tutor.Title = header->GetTitle();
    tutor.FileName = CourseStates::FileNamePart(coursePath);
    tutor.Author = header->Author;
    tutor.Id = static_cast<std::int64_t>(header->GetCourseKey());
    tutor.Data = file.Bytes();
    m_connector->PostTutor(tutor, overwrite);
    return true;
}

void tTutorUpload::HandleUploadDone(tWebConnectResult result, tAsyncHTTPSend& request)
{
    if (result == weNoError) {
        m_dialog.SetModalResult(CloudProgress::mrYes);
        return;
    }
    if (result == weTutorAlreadyExists) {
        const int answer = DialogHelpers::ShowAppMessageBox(LangText(kTxtReplaceCourse), "",
                                                            DialogHelpers::mbYesNo | DialogHelpers::mbIconQuestion);
        // The window may have closed while the question was open.
        if (answer == DialogHelpers::idYes && m_connector && m_dialog.ModalResult() == CloudProgress::mrNone) {
            (void)StartUpload(m_coursePath, true);   // a failure sets No itself
            return;
        }
        m_dialog.SetModalResult(CloudProgress::mrNo);
        return;
    }
    Webconnect::ShowCloudErrorBrief(false, request.Tag, result);
    m_dialog.SetModalResult(CloudProgress::mrNo);
}

namespace CloudUpload {

int RunTutorUpload(const std::string& coursePath, bool overwrite, bool& started)
{
    // Declared before upload so that it is destroyed after it: upload holds a reference to this
    // window.
    std::unique_ptr<ICloudProgress> dialog = CloudProgress::Create(CloudProgress::tKind::TutorUpload);
    tTutorUpload upload(*dialog);
    dialog->OnClose = [&upload] { upload.CloseConnector(); };
    started = upload.StartUpload(coursePath, overwrite);
    // StartUpload has already set No. Showing the window now would leave it waiting with no
    // request to end it.
    if (!started)
        return CloudProgress::mrNo;
    return dialog->ShowModal();
}

}   // namespace CloudUpload
