#pragma once

// The windows behind DialogHelpers: Qt message boxes, file dialogs, the
// folder chooser and the progress window. Installed by the application at
// start-up; main thread only.

#include <memory>

#include <QString>

#include "core/dialoghelpers.h"

class QFileDialog;
class QMessageBox;
class QWidget;
class tProgressForm;

class QtDialogHost final : public DialogHelpers::IDialogHost {
public:
    QtDialogHost();
    ~QtDialogHost() override;

    int MessageBox(const std::string& message, const std::string& details, int flags) override;
    int MessageDlg(const std::string& text, int dialogType, int helpContext) override;
    bool FileDialog(const DialogHelpers::FileDialogRequest& request, std::vector<std::string>& chosen) override;
    bool SelectFolder(const std::string& caption, std::string& folder) override;
    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& text) override;
    void ShowProgressText(const std::string& text) override;
    void SetProgress(int maximum, int position) override;
    void HideProgress() override;
    void ProcessEvents() override;

    // The single progress window; null until first shown.
    tProgressForm* ProgressForm() const { return m_progressForm.get(); }

    // The pieces the dialogs are built from, open for tests.
    // "Text|*.txt|All|*.*" -> "Text (*.txt);;All (*.*)"; ";" separates patterns.
    static QString ToQtFilter(const std::string& filter);
    static std::unique_ptr<QMessageBox> BuildMessageBox(const std::string& message, const std::string& details,
                                                        int flags, QWidget* parent);
    static std::unique_ptr<QFileDialog> BuildFileDialog(const DialogHelpers::FileDialogRequest& request,
                                                        QWidget* parent);
    // The id* of a box's standard button; idCancel when none was clicked.
    static int ButtonId(int standardButton);

private:
    std::unique_ptr<tProgressForm> m_progressForm;
};
