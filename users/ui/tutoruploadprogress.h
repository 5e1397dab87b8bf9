#pragma once

// TTutorUploadProgress: the window under which one course file goes to the
// online service (the rules are tTutorUpload in users/tutorupload.h; the
// course editor and publishing run it through CloudUpload::RunTutorUpload).

#include "users/ui/cloudprogress.h"

class TTutorUploadProgress final : public tCloudProgressWindow {
    Q_OBJECT
public:
    explicit TTutorUploadProgress(QWidget* parent = nullptr);

protected:
    void Button_CancelClick() override { SetModalResult(CloudProgress::mrCancel); }
};
