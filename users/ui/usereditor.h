#pragma once

// The user editor (tAddUserForm): new users at the login, a user's own
// profile, users of the administration, and the two student rights of
// several users. Rules in users/usereditor.h; the window applies them.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include <QDialog>

#include "core/adminrights.h"
#include "users/usereditor.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace UserEditor {

class tAddUserForm : public QDialog, private IEditorWindow {
    Q_OBJECT
public:
    // connector: the editor's own online-service client; nullptr without one
    // (cloud checks are then not started). Not owned.
    explicit tAddUserForm(IEditorConnector* connector, QWidget* parent = nullptr);
    ~tAddUserForm() override;

    // A new user (level 4: keep the default level 1); saved and listed on OK,
    // with makeCurrent also the current user.
    bool NewUser(std::uint8_t level, bool makeCurrent);
    bool EditUser(tUserInfo& user, bool atLogin);
    // rights: uoAllowEditChords, uoAllowDeleteTutorResults as 0 off, 1 on, 2 mixed.
    bool EditStudentRights(const std::string& names, std::array<std::uint8_t, 2>& rights);

    // Hooks the shell sets: the administrator right, the pitch range editor,
    // the kernel's reaction to a changed student status of the current user.
    std::function<bool()> RequestAdminRight;
    // Asked when the Administrator box is ticked; an answer that asked
    // nobody (polkit missing, not running, no password window) is told.
    std::function<AdminRights::tAdminAnswer()> AskAdminRight;
    std::function<bool(std::int8_t& low, std::int8_t& high)> EditPitchRange;
    std::function<void(bool wasStudent)> StudentStatusChanged;

    // Set up as for the showing, without running it (for tests and pictures).
    void PrepareNew(std::uint8_t level, bool makeCurrent);
    void PrepareEdit(tUserInfo& user, bool atLogin);
    void PrepareStudentRights(const std::string& names, const std::array<std::uint8_t, 2>& rights);
    std::array<std::uint8_t, 2> StudentRights() const;
    tCloudEditor& Cloud() { return m_cloud; }
    const tEditorLayout& Layout() const { return m_layout; }
    void OkClick();

private:
    // IEditorWindow
    void SetBusy(bool busy) override;
    void Refill() override;
    void CloseWithOk() override { accept(); }
    void UncheckCloudSync() override;
    void EnableCheckButton() override;
    void After(int milliseconds, std::function<void()> call) override;

    void Build();
    QWidget* BuildUserPage();
    QWidget* BuildLocalLoginPage();
    QWidget* BuildCloudPage();
    QWidget* BuildAccessPage();
    QWidget* BuildOptionsPage();
    void PrepareForUser(const tUserInfo& user, const std::string& caption, bool setButtons);
    void FillAccess(const tUserInfo& user);
    void FillClassList();
    tEditorInput ReadInput() const;
    void ShowFailure(const tValidation& v);
    void SetPage(tPage page);
    void AccessChanged();
    void ShowHintLabel(bool show);
    void StartCloudCheck(bool start);
    std::string CloudPassword() const;

    // Stands in when the build has no online-service client.
    class tNoConnector final : public IEditorConnector {
    public:
        void SetCredentials(const std::string&, const std::string&, const std::string&) override {}
        void GetUser(const std::string&) override {}
        void EditUser(const std::string&) override {}
        void CheckAccount() override {}
        void CancelAll() override {}
        void ShowLoginProblem(bool) override {}
        void ShowCloudError(int, tWebConnectResult) override {}
    } m_noConnector;
    IEditorConnector* m_connector;
    tCloudEditor m_cloud;
    tEditorContext m_context;
    tEditorLayout m_layout;
    tEditorInput m_input;   // the stored-value markers of the showing
    std::string m_initialUserName;
    bool m_fullDialog = true;
    bool m_updating = false;

    QLabel* m_hint = nullptr;
    QTabWidget* m_pages = nullptr;
    QWidget* m_pageUser = nullptr;
    QWidget* m_pageLogin = nullptr;
    QWidget* m_pageCloud = nullptr;
    QWidget* m_pageAccess = nullptr;
    QWidget* m_pageOptions = nullptr;
    QLineEdit* m_first = nullptr;
    QLineEdit* m_last = nullptr;
    QLineEdit* m_email = nullptr;
    QComboBox* m_range = nullptr;
    QPushButton* m_editRange = nullptr;
    std::int8_t m_customLow = 60;
    std::int8_t m_customHigh = 74;
    QLabel* m_userNameHint = nullptr;
    QLabel* m_userNameLabel = nullptr;
    QLineEdit* m_userName = nullptr;
    QLabel* m_passwordLabel = nullptr;
    QLineEdit* m_password = nullptr;
    QLabel* m_password2Label = nullptr;
    QLineEdit* m_password2 = nullptr;
    QLabel* m_passwordHint = nullptr;
    QLabel* m_userId = nullptr;
    QCheckBox* m_admin = nullptr;
    QCheckBox* m_cloudEnable = nullptr;
    QGroupBox* m_cloudGroup = nullptr;
    QLabel* m_cloudHint = nullptr;
    QLineEdit* m_cloudAccount = nullptr;
    QLineEdit* m_cloudUser = nullptr;
    QLineEdit* m_cloudPassword = nullptr;
    QPushButton* m_checkAccount = nullptr;
    QComboBox* m_access = nullptr;
    QCheckBox* m_editChords = nullptr;
    QCheckBox* m_deleteResults = nullptr;
    QListWidget* m_classes = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_help = nullptr;
    QProgressBar* m_progress = nullptr;
};

}  // namespace UserEditor
