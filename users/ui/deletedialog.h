#pragma once

// The delete-results dialog (tDeleteDialog) over DelResult::tDeleteDialog,
// and DelResult::ShowDeleteResultsDialog, which the main window and the
// student overview call.

#include <QDialog>

#include "users/deleteresults.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TDateTimePicker;

namespace DelResult {

class tDeleteDialogForm : public QDialog {
    Q_OBJECT
public:
    explicit tDeleteDialogForm(IDeleteHost& host, QWidget* parent = nullptr);

    // Prepares the dialog for the call; Execute also shows it modally.
    void Prepare(tUserInfo* user, tClassInfo* classInfo, bool fromOverview);
    bool Execute(tUserInfo* user, tClassInfo* classInfo, bool fromOverview);
    tDeleteDialog& Rules() { return m_rules; }
    void DeleteClick();

private:
    void ApplyLayout();
    tMode CheckedMode() const;

    tDeleteDialog m_rules;
    QGroupBox* m_deleteFor = nullptr;
    QRadioButton* m_user = nullptr;
    QRadioButton* m_selected = nullptr;
    QRadioButton* m_all = nullptr;
    QComboBox* m_class = nullptr;
    QRadioButton* m_classRadio = nullptr;
    QGroupBox* m_date = nullptr;
    QLabel* m_label = nullptr;
    TDateTimePicker* m_picker = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_close = nullptr;
};

// Makes the dialog and runs it; true when a deletion ran.
// A failure shows "Error showing "Delete results" dialog" and gives false.
bool ShowDeleteResultsDialog(IDeleteHost& host, tUserInfo* user, tClassInfo* classInfo, bool fromOverview);

}  // namespace DelResult
