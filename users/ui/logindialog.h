#pragma once

// The login dialog (tUserLogin) over the rules of Login::tUserLogin. The
// start-up's ILoginUi::ShowLoginDialog runs it modally.

#include <functional>

#include <QDialog>

#include "users/login.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace Login {

class tUserLoginDialog : public QDialog, private ILoginDialogHooks {
    Q_OBJECT
public:
    explicit tUserLoginDialog(QWidget* parent = nullptr);

    // The user editor's NewUser(1, true); the shell sets it.
    std::function<bool()> OnNewUser;

    tUserLogin& Rules() { return m_rules; }
    // True after Cancel or the close box without a request: the program ends.
    bool Terminated() const { return m_rules.Terminated(); }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    bool NewUser() override { return OnNewUser ? OnNewUser() : false; }
    void Refresh() override;
    // The focus the rules chose: the account when it is to be filled, else the name.
    void ApplyFocus();
    void OkClick();

    tUserLogin m_rules{*this};
    QLabel* m_labelAuth = nullptr;
    QComboBox* m_auth = nullptr;
    QLabel* m_labelAccount = nullptr;
    QLineEdit* m_account = nullptr;
    QLabel* m_labelUser = nullptr;
    QLineEdit* m_user = nullptr;
    QLabel* m_labelPassword = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_newUser = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QProgressBar* m_progress = nullptr;
    bool m_refreshing = false;
};

}  // namespace Login
