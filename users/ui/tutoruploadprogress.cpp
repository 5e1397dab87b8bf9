/*
 * Fills the shared cloud progress window with the upload caption, label and Cancel text, then sets
 * its position to 1.
 */
#include "users/ui/tutoruploadprogress.h"

#include "platform/langtexts.h"

TTutorUploadProgress::TTutorUploadProgress(QWidget* parent)
    : tCloudProgressWindow(CloudProgressUi::kUploadLayout, parent)
{
    setObjectName("TutorUploadProgress");
    setWindowTitle(QString::fromStdString(LangText(CloudProgress::kTxtUploadCaption)));
    SetLabel(LangText(CloudProgress::kTxtUploadLabel));
    SetButtonCaption(LangText(CloudProgress::kTxtCancel));
    SetPosition(1);
}
