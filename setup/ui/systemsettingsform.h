#pragma once

// The system settings window: paints a tSystemadmin and passes every change
// to it. Ctrl+A anywhere in the window shows the two advanced boxes and is
// then handled as usual (an edit still selects all).

#include <QDialog>

#include "setup/systemsettings.h"

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

class TSystemadminForm final : public QDialog {
    Q_OBJECT
public:
    explicit TSystemadminForm(QWidget* parent = nullptr);

    tSystemadmin& Model() { return m_model; }
    // Reloads the model and the controls (what showing the window does).
    void Reload();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void BuildLogin(QWidget* page);
    void BuildDatafiles(QWidget* page);
    void BuildTools(QWidget* page);
    void ApplyTexts();
    void Sync();

    tSystemadmin m_model;
    QTabWidget* m_tabs;
    QWidget* m_datafiles;
    QWidget* m_tools;
    QButtonGroup* m_auth;
    QRadioButton* m_authButtons[3];
    QCheckBox* m_allowNewUsers;
    QLabel* m_accountLabel;
    QLineEdit* m_account;
    QCheckBox* m_proxy;
    QCheckBox* m_alternative;
    QRadioButton* m_useDefault;
    QRadioButton* m_useSpecific;
    QLineEdit* m_path;
    QPushButton* m_browse;
    QLabel* m_dataFiles;
    QLabel* m_defaultDirectory;
    QDateEdit* m_date;
    QLabel* m_deleteLabel;
    QPushButton* m_delete;
    QLabel* m_progress;
    QPushButton* m_saveDefaults;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPushButton* m_help;
    bool m_syncing = false;
};

// Shows the window modally; true after OK.
bool ShowSystemSettings(QWidget* parent);
