/*
 * Shows the login fields and passes input on to m_rules, which holds the login state and decides
 * what is visible, enabled and focused. Typed text and clicks go to the rules first; Refresh then
 * copies their control state back into the widgets. The rules get this object as their hooks, so
 * they can call Refresh themselves. OK, Cancel and the close box each ask the rules before the
 * dialog ends, because a request may be running.
 */
#include "users/ui/logindialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ui/langqtext.h"
#include "platform/langtexts.h"

namespace Login {

namespace {

template <typename T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

// Turns typed text into lower case at once. textEdited is not raised by setText, so the handler
// does not call itself. setText puts the cursor at the end, hence its position is saved and
// restored: a letter typed in the middle leaves it right after that letter.
void LowerCase(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString lower = text.toLower();
        if (lower != text) {
            const int at = edit->cursorPosition();
            edit->setText(lower);
            edit->setCursorPosition(at);
        }
    });
}

}  // namespace

tUserLoginDialog::tUserLoginDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("tUserLogin");
    setWindowTitle(LangQText(4050));
    auto* grid = new QGridLayout;
    m_labelAuth = Named(new QLabel(LangQText(4150) + ":"), "Label_Authentication");
    m_auth = Named(new QComboBox, "ComboBox_Authentication");
    // The position of an entry is the index exchanged with the rules, so the order must match
    // theirs.
    m_auth->addItems({LangQText(4154), LangQText(4152)});
    m_labelAccount = Named(new QLabel(LangQText(4156) + ":"), "Label_Account");
    m_account = Named(new QLineEdit, "Edit_Account");
    m_labelUser = Named(new QLabel(LangQText(4060) + ":"), "Label2");
    m_user = Named(new QLineEdit, "Edit_Username");
    m_labelPassword = Named(new QLabel(LangQText(4062) + ":"), "Label1");
    m_password = Named(new QLineEdit, "Edit_Password");
    m_password->setEchoMode(QLineEdit::Password);
    for (QLineEdit* edit : {m_account, m_user, m_password})
        edit->setMaxLength(30);
    LowerCase(m_account);
    LowerCase(m_user);
    // Label and field of each row from top to bottom. The array holds const pointers, which is why
    // addWidget needs the casts.
    const QWidget* rows[][2] = {{m_labelAuth, m_auth}, {m_labelAccount, m_account}, {m_labelUser, m_user},
                                {m_labelPassword, m_password}};
    for (int r = 0; r < 4; ++r) {
        grid->addWidget(const_cast<QWidget*>(rows[r][0]), r, 0);
        grid->addWidget(const_cast<QWidget*>(rows[r][1]), r, 1);
    }
    grid->setColumnMinimumWidth(1, 220);
    m_progress = Named(new QProgressBar, "ProgressBar_Login");
    // An empty range makes the bar show activity without a percentage, as the length of a request
    // is unknown.
    m_progress->setRange(0, 0);
    m_progress->hide();
    m_newUser = Named(new QPushButton(LangQText(4054)), "Button_NewUser");
    m_ok = Named(new QPushButton(LangQText(90)), "Button_OK");
    m_cancel = Named(new QPushButton(LangQText(93)), "Button_Cancel");
    // Return that keyPressEvent does not use itself presses this button through QDialog.
    m_ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_newUser);
    buttons->addStretch(1);
    // The platform's order: Cancel left of OK.
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_progress);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // Ties the window to the size its layout asks for, so it grows and shrinks as Refresh shows
    // and hides fields.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Tab walks the fields in the order they are filled in, then the buttons.
    QWidget::setTabOrder(m_auth, m_account);
    QWidget::setTabOrder(m_account, m_user);
    QWidget::setTabOrder(m_user, m_password);
    QWidget::setTabOrder(m_password, m_ok);
    QWidget::setTabOrder(m_ok, m_cancel);
    QWidget::setTabOrder(m_cancel, m_newUser);

    connect(m_auth, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Refresh sets the index too, which raises this signal; the flag keeps that from going
        // back to the rules as a choice by the user.
        if (!m_refreshing) {
            m_rules.SetAuthIndex(index);
            Refresh();
            ApplyFocus();
        }
    });
    connect(m_account, &QLineEdit::textEdited, this, [this](const QString& t) { m_rules.SetAccount(t.toStdString()); });
    // Unlike the account and the password, an edited name is followed by Refresh, so control
    // changes the rules make for that name show while typing.
    connect(m_user, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_rules.SetUserName(t.toStdString());
        Refresh();
    });
    connect(m_password, &QLineEdit::textEdited, this,
            [this](const QString& t) { m_rules.SetPassword(t.toStdString()); });
    connect(m_ok, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_newUser, &QPushButton::clicked, this, [this] {
        m_rules.NewUserClick();
        Refresh();
    });
}

// Brings each widget in line with the control state of the rules. It can be called at any time and
// as often as wanted, since it only copies state.
void tUserLoginDialog::Refresh()
{
    m_refreshing = true;
    const tLoginControls& c = m_rules.Controls();
    m_auth->setCurrentIndex(c.authIndex);
    m_labelAccount->setVisible(c.accountVisible);
    m_account->setVisible(c.accountVisible);
    m_account->setEnabled(c.accountEnabled && !c.busy);
    m_labelAccount->setEnabled(c.accountEnabled);
    // Text is set only when it differs, because setText moves the cursor to the end and would
    // disturb typing in the middle of a field.
    if (m_account->text().toStdString() != c.account)
        m_account->setText(QString::fromStdString(c.account));
    if (m_user->text().toStdString() != c.userName)
        m_user->setText(QString::fromStdString(c.userName));
    if (m_password->text().toStdString() != c.password)
        m_password->setText(QString::fromStdString(c.password));
    m_labelPassword->setVisible(c.passwordVisible);
    m_password->setVisible(c.passwordVisible);
    m_newUser->setVisible(c.newUserVisible);
    // Locked while a request runs. Cancel is not in the list, so the request can still be aborted.
    for (QWidget* w : {static_cast<QWidget*>(m_ok), static_cast<QWidget*>(m_user),
                       static_cast<QWidget*>(m_password), static_cast<QWidget*>(m_auth)})
        w->setEnabled(!c.busy);
    m_progress->setVisible(c.busy);
    m_refreshing = false;
}

// The order counts: FormShow sets up the state, Refresh enables the fields, and only then can
// ApplyFocus give the focus to one of them.
void tUserLoginDialog::showEvent(QShowEvent* event)
{
    m_rules.FormShow();
    Refresh();
    ApplyFocus();
    QDialog::showEvent(event);
}

// Skips disabled fields, since they cannot take the focus; while both are locked the focus stays
// where it is. The name is selected so that typing replaces it.
void tUserLoginDialog::ApplyFocus()
{
    const tLoginControls& c = m_rules.Controls();
    if (c.focus == tLoginControls::tFocus::Account && m_account->isEnabled()) {
        m_account->setFocus();
    } else if (m_user->isEnabled()) {
        m_user->setFocus();
        m_user->selectAll();
    }
}

void tUserLoginDialog::keyPressEvent(QKeyEvent* event)
{
    // Return in a field that has a field to fill after it moves on to that
    // field, as Tab does; in the last field it presses OK.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::NoModifier) {
        QWidget* next = nullptr;
        // The account leads to the name, and the name to the password if that can be filled in.
        // From any other place next stays null and the key goes to QDialog, which presses the
        // default button.
        if (m_account->hasFocus())
            next = m_user;
        else if (m_user->hasFocus() && m_password->isVisible() && m_password->isEnabled())
            next = m_password;
        if (next != nullptr && next->isVisible() && next->isEnabled()) {
            next->setFocus(Qt::TabFocusReason);
            if (auto* edit = qobject_cast<QLineEdit*>(next))
                edit->selectAll();
            event->accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

// Lets the rules try the login, then shows the state they left behind. Only Closed accepts the
// dialog; otherwise it stays as it is.
void tUserLoginDialog::OkClick()
{
    const tUserLogin::tOkOutcome outcome = m_rules.OkClick();
    Refresh();
    if (outcome == tUserLogin::tOkOutcome::Closed) {
        accept();
        return;
    }
    // No focus is set once the program is to end or when the attempt was left with the dialog
    // already hidden. In the remaining cases the user goes on at the name.
    if (m_rules.Terminated() || (outcome == tUserLogin::tOkOutcome::Left && !isVisible()))
        return;
    m_user->setFocus();
}

void tUserLoginDialog::reject()
{
    // Cancel and Escape: with a request running they only abort it.
    if (m_rules.CancelClick())
        QDialog::reject();
}

// Calls QDialog::reject directly and not this class's override, which would ask CancelClick after
// CloseBox has already settled the matter. The base call ends a running exec as rejected.
void tUserLoginDialog::closeEvent(QCloseEvent* event)
{
    // A running request is aborted and leaves no user; without one the
    // program ends as after Cancel.
    m_rules.CloseBox();
    event->accept();
    QDialog::reject();
}

}  // namespace Login
