/*
 * Builds one dialog that adds a user, edits a user or sets the rights of several students.
 * PrepareNew and PrepareEdit set up m_context and start m_cloud, then PrepareForUser turns these
 * into m_layout and fills the pages. After OK, ReadInput gathers the widgets into a tEditorInput,
 * ValidateInput checks it, and NewUser or EditUser stores it through StoreUser. With cloud sync
 * ticked, OkClick hands over to m_cloud, which works on its own edited profile. Passwords travel
 * through m_input and not through the text of their edits, and m_updating silences handlers while
 * the pages are filled.
 */
#include "users/ui/usereditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/adminrights.h"
#include "core/classes.h"
#include "core/commonoptions.h"
#include "core/textconv.h"
#include "core/dialoghelpers.h"
#include "core/languages.h"
#include "core/ui/langqtext.h"
#include "core/userstore.h"
#include "platform/format.h"
#include "platform/langtexts.h"
#include "users/login.h"

namespace UserEditor {

namespace {

// Names a widget and returns it with its own type, so it can be created, named and assigned in one
// expression. PrepareForUser finds the email hint by such a name, so names are more than labels.
template <typename T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

// Shown in a password edit for a stored value; never read back as a password.
const QString kStoredMarker = QStringLiteral("\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022");

// Indexed by access level in FillAccess, so a level offered there must lie between 0 and 3. Level
// 1, for example, gives text 4132, the same entry PrepareStudentRights adds by hand.
constexpr int kLevelTexts[] = {4130, 4132, 4134, 4135};
constexpr int kHelpContext = 10079;

QLineEdit* SecretEdit(const char* name)
{
    auto* edit = Named(new QLineEdit, name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(30);
    return edit;
}

// Typing into an edit that shows the marker starts from an empty text.
void TrackSecret(QLineEdit* edit, tSecretEdit& secret)
{
    // The secret is captured by reference, so it must live as long as the connection can fire.
    // PrepareForUser therefore assigns new values into m_input and leaves the object itself in
    // place.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, &secret](const QString& text) {
        QString typed = text;
        // Applies to the first edit only, because touched is set below. Typing x behind the eight
        // dots leaves just x, and deleting one dot leaves an empty text. The setText call does not
        // emit textEdited, so the handler does not run itself again.
        if (!secret.touched && secret.hasStored) {
            typed.remove(QChar(0x2022));
            edit->setText(typed);
        }
        secret.touched = true;
        secret.typed = typed.toStdString();
    });
}

void ShowSecret(QLineEdit* edit, const tSecretEdit& secret)
{
    // Setting the text from code does not emit textEdited, so showing the marker does not count as
    // typing and leaves the secret untouched.
    edit->setText(secret.KeepsStored() ? kStoredMarker : QString::fromStdString(secret.typed));
}

void UpperFirst(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        if (text.isEmpty() || !text.front().isLower())
            return;
        // setText moves the cursor to the end and drops the selection, so both are saved first.
        // Typing a in front of nna gives Anna with the cursor still at 1, where it would otherwise
        // jump to 4.
        const int caret = edit->cursorPosition();
        const int start = edit->selectionStart();
        const int length = edit->selectionLength();
        QString upper = text;
        upper[0] = upper[0].toUpper();
        edit->setText(upper);
        if (start >= 0)
            edit->setSelection(start, length);
        else
            edit->setCursorPosition(caret);
    });
}

}  // namespace

// Without a connector, m_cloud is bound to m_noConnector so that its reference is valid. The
// methods below test m_connector itself before they start or close cloud work.
tAddUserForm::tAddUserForm(IEditorConnector* connector, QWidget* parent)
    : QDialog(parent), m_connector(connector), m_cloud(connector ? *connector : m_noConnector, *this)
{
    setObjectName("tAddUserForm");
    // Both admin queries are replaceable callbacks. The first is asked when the administrator box
    // is ticked, the second is passed to StoreUser when the entries are stored.
    AskAdminRight = [] { return AdminRights::AskAdminRight(); };
    RequestAdminRight = [] { return AdminRights::RequestAdminRight(); };
    Build();
}

tAddUserForm::~tAddUserForm()
{
    if (m_connector)
        m_cloud.Close();
}

void tAddUserForm::Build()
{
    m_hint = Named(new QLabel(LangQText(4053)), "Label_AdduserHint");
    m_hint->setWordWrap(true);
    m_pages = Named(new QTabWidget, "PageControl1");
    m_pageUser = BuildUserPage();
    m_pageLogin = BuildLocalLoginPage();
    m_pageCloud = BuildCloudPage();
    m_pageAccess = BuildAccessPage();
    m_pageOptions = BuildOptionsPage();
    // The order of the tabs is fixed: PrepareForUser and PrepareStudentRights show and hide them
    // by index, from 0 for the user page to 4 for the options page.
    m_pages->addTab(m_pageUser, LangQText(4052));
    m_pages->addTab(m_pageLogin, LangQText(4162));
    m_pages->addTab(m_pageCloud, LangQText(4164));
    m_pages->addTab(m_pageAccess, LangQText(4068));
    m_pages->addTab(m_pageOptions, LangQText(4080));
    m_ok = Named(new QPushButton(LangQText(90)), "Button_AddOk");
    m_ok->setDefault(true);
    m_cancel = Named(new QPushButton(LangQText(93)), "Button_Cancel");
    m_help = Named(new QPushButton(LangQText(80)), "Button_Help");
    m_progress = Named(new QProgressBar, "ProgressBar");
    // An empty range makes Qt show a running busy bar, since the cloud work reports no percentage
    // here.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_help);
    buttons->addWidget(m_progress, 1);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_hint);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
    setMinimumSize(460, 380);
    connect(m_ok, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_help, &QPushButton::clicked, this, [] { OSCommon::ShowHelpTopic(kHelpContext); });
}

QWidget* tAddUserForm::BuildUserPage()
{
    auto* page = Named(new QWidget, "TabSheet_User");
    auto* form = new QGridLayout(page);
    m_first = Named(new QLineEdit, "Edit_Firstname");
    m_last = Named(new QLineEdit, "Edit_Lastname");
    UpperFirst(m_first);
    UpperFirst(m_last);
    m_email = Named(new QLineEdit, "Edit_Email");
    m_email->setMaxLength(127);
    m_range = Named(new QComboBox, "ComboBox_PitchRange");
    m_editRange = Named(new QPushButton(LangQText(1746)), "Button_EditCustomRange");
    form->addWidget(Named(new QLabel(LangQText(4058)), "Label_Fullname"), 0, 0, 1, 2);
    form->addWidget(Named(new QLabel(LangQText(4056) + ":"), "Label_Firstname"), 1, 0);
    form->addWidget(m_first, 1, 1);
    form->addWidget(Named(new QLabel(LangQText(4057) + ":"), "Label_Lastname"), 2, 0);
    form->addWidget(m_last, 2, 1);
    form->addWidget(Named(new QLabel(LangQText(4087) + ":"), "Label_email"), 3, 0);
    form->addWidget(m_email, 3, 1);
    auto* emailHint = Named(new QLabel(LangQText(4088)), "Label_Email2");
    emailHint->setWordWrap(true);
    form->addWidget(emailHint, 4, 1);
    form->addWidget(Named(new QLabel(LangQText(1735) + ":"), "Label_VoiceRange"), 5, 0);
    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(m_range, 1);
    rangeRow->addWidget(m_editRange);
    form->addLayout(rangeRow, 5, 1);
    form->setRowStretch(6, 1);
    // Only the custom range has bounds to edit. With no current entry, currentData is invalid and
    // toInt yields 0.
    connect(m_range, &QComboBox::currentIndexChanged, this,
            [this] { m_editRange->setEnabled(m_range->currentData().toInt() == kVoiceRangeCustom); });
    // The bounds live in m_customLow and m_customHigh, where ReadInput picks them up. Without an
    // EditPitchRange callback the button does nothing.
    connect(m_editRange, &QPushButton::clicked, this, [this] {
        if (EditPitchRange)
            (void)EditPitchRange(m_customLow, m_customHigh);
    });
    return page;
}

QWidget* tAddUserForm::BuildLocalLoginPage()
{
    auto* page = Named(new QWidget, "TabSheet_LocalLogin");
    auto* grid = new QGridLayout(page);
    m_userNameHint = Named(new QLabel(LangQText(4061)), "Label_UsernameHint");
    m_userNameHint->setWordWrap(true);
    m_userNameLabel = Named(new QLabel(LangQText(4060) + ":"), "Label_Username");
    m_userName = Named(new QLineEdit, "Edit_Username");
    m_userName->setMaxLength(30);
    m_passwordLabel = Named(new QLabel(LangQText(4062) + ":"), "Label_Password");
    m_password = SecretEdit("Edit_Password");
    m_password2Label = Named(new QLabel(LangQText(4064) + ":"), "Label_Password2");
    m_password2 = SecretEdit("Edit_Password2");
    m_passwordHint = Named(new QLabel(LangQText(4066)), "Label_PasswordHint");
    m_passwordHint->setWordWrap(true);
    m_userId = Named(new QLabel, "Label_UserID");
    m_userId->setStyleSheet("color: #808080");
    m_admin = Named(new QCheckBox(LangQText(4135)), "CheckBox_Administrator");
    grid->addWidget(m_userNameHint, 0, 0, 1, 2);
    grid->addWidget(m_userNameLabel, 1, 0);
    grid->addWidget(m_userName, 1, 1);
    grid->addWidget(m_passwordLabel, 2, 0);
    grid->addWidget(m_password, 2, 1);
    grid->addWidget(m_password2Label, 3, 0);
    grid->addWidget(m_password2, 3, 1);
    grid->addWidget(m_passwordHint, 4, 0, 1, 2);
    grid->addWidget(m_userId, 5, 0, 1, 2);
    grid->addWidget(m_admin, 6, 0, 1, 2);
    grid->setRowStretch(7, 1);
    // From here on m_input holds what was typed. ReadInput copies it from there, because the edit
    // itself may show only the marker.
    TrackSecret(m_password, m_input.password);
    TrackSecret(m_password2, m_input.password2);
    connect(m_admin, &QCheckBox::toggled, this, [this](bool on) {
        // Kept only when the system grants the right.
        if (!on || m_updating)
            return;
        // A missing callback counts as a failed check, so the box is cleared again just as for a
        // refusal.
        const AdminRights::tAdminAnswer answer =
            AskAdminRight ? AskAdminRight() : AdminRights::tAdminAnswer::CheckFailed;
        if (answer == AdminRights::tAdminAnswer::Granted)
            return;
        {
            const QSignalBlocker block(m_admin);
            m_admin->setChecked(false);
        }
        // A text id of 0 means there is nothing to tell the user, and the box is cleared silently.
        if (const int text = AdminRightUnavailableText(answer); text != 0)
            DialogHelpers::ShowInfoMessage(LangText(text), "");
    });
    return page;
}

QWidget* tAddUserForm::BuildCloudPage()
{
    auto* page = Named(new QWidget, "TabSheet_CloudSync");
    auto* layout = new QVBoxLayout(page);
    m_cloudEnable = Named(new QCheckBox, "CheckBox_CloudEnable");
    m_cloudGroup = Named(new QGroupBox(LangQText(4170)), "GroupBox_CloudAccount");
    auto* grid = new QGridLayout(m_cloudGroup);
    m_cloudHint = Named(new QLabel(LangQText(4168)), "Label_CloudHint");
    m_cloudHint->setWordWrap(true);
    m_cloudAccount = Named(new QLineEdit, "Edit_CloudAccount");
    m_cloudUser = Named(new QLineEdit, "Edit_CloudUsername");
    m_cloudPassword = SecretEdit("Edit_CloudPassword");
    for (QLineEdit* edit : {m_cloudAccount, m_cloudUser})
        edit->setMaxLength(30);
    m_checkAccount = Named(new QPushButton(LangQText(4172)), "Button_CloudCheckAccount");
    grid->addWidget(m_cloudHint, 0, 0, 1, 2);
    grid->addWidget(Named(new QLabel(LangQText(4156) + ":"), "Label_CloudAccount"), 1, 0);
    grid->addWidget(m_cloudAccount, 1, 1);
    grid->addWidget(Named(new QLabel(LangQText(4158) + ":"), "Label_CloudUsername"), 2, 0);
    grid->addWidget(m_cloudUser, 2, 1);
    grid->addWidget(Named(new QLabel(LangQText(4159) + ":"), "Label_CloudPassword"), 3, 0);
    grid->addWidget(m_cloudPassword, 3, 1);
    grid->addWidget(m_checkAccount, 4, 1, Qt::AlignRight);
    layout->addWidget(m_cloudEnable);
    layout->addWidget(m_cloudGroup);
    layout->addStretch();
    TrackSecret(m_cloudPassword, m_input.cloudPassword);
    for (QLineEdit* edit : {m_cloudAccount, m_cloudUser, m_cloudPassword})
        connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString& text) {
            // An approval holds only for the account that was checked. Typing withdraws it, so
            // OkClick has to ask the store again whether the cloud user is free before it uploads.
            m_cloud.SetApproved(false);
            // The edited profile follows the entries: the online profile that
            // refills the pages keeps the account it was fetched with.
            tUserInfo& edited = m_cloud.Edited();
            if (edit == m_cloudAccount)
                edited.SetCloudAccount(text.toStdString());
            else if (edit == m_cloudUser)
                edited.SetCloudUsername(text.toStdString());
            else
                edited.SetCloudPassword(text.toStdString());
        });
    // Uses clicked and not toggled, because clicked comes only from the user. The setChecked calls
    // in PrepareForUser and UncheckCloudSync thus start no cloud check.
    connect(m_cloudEnable, &QCheckBox::clicked, this, [this](bool on) {
        if (m_updating)
            return;
        tUserFileList* store = UserFileList();
        if (on && store &&
            !store->CheckCloudUserFree(m_cloud.Edited().userID, m_cloudAccount->text().trimmed().toStdString(),
                                       m_cloudUser->text().trimmed().toStdString())) {
            // Account already taken by another entry, as the store reports it: the box goes back
            // to off, and the call below then runs with false, as if the user had switched sync
            // off.
            m_cloudEnable->setChecked(false);
            on = false;
        }
        StartCloudCheck(on);
    });
    connect(m_checkAccount, &QPushButton::clicked, this, [this] {
        if (!m_connector)
            return;
        // Stops a second click while the check runs. EnableCheckButton turns the button on again.
        m_checkAccount->setEnabled(false);
        m_cloud.CheckAccount(m_cloudAccount->text().trimmed().toStdString(),
                             m_cloudUser->text().trimmed().toStdString(), CloudPassword());
    });
    return page;
}

QWidget* tAddUserForm::BuildAccessPage()
{
    auto* page = Named(new QWidget, "TabSheet_Access");
    auto* grid = new QGridLayout(page);
    m_access = Named(new QComboBox, "ComboBox_Access");
    m_editChords = Named(new QCheckBox(LangQText(4076)), "CheckBox_AllowEditChords");
    m_deleteResults = Named(new QCheckBox(LangQText(4073)), "Checkbox_DeleteTutorResults");
    grid->addWidget(Named(new QLabel(LangQText(4070) + ":"), "Label_AccessLevel"), 0, 0);
    grid->addWidget(m_access, 0, 1);
    grid->addWidget(m_editChords, 1, 0, 1, 2);
    grid->addWidget(m_deleteResults, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
    // Filling the combo box also changes its index, so m_updating keeps these changes from
    // overwriting the rights boxes.
    connect(m_access, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_updating)
            AccessChanged();
    });
    return page;
}

QWidget* tAddUserForm::BuildOptionsPage()
{
    auto* page = Named(new QWidget, "TabSheet_Options");
    auto* layout = new QVBoxLayout(page);
    m_classes = Named(new QListWidget, "ListBox_Classes");
    layout->addWidget(Named(new QLabel(LangQText(4084) + ":"), "Label_Class"));
    layout->addWidget(m_classes, 1);
    return page;
}

void tAddUserForm::ShowHintLabel(bool show)
{
    m_hint->setVisible(show);
}

void tAddUserForm::SetPage(tPage page)
{
    // tPage values are used as indexes here, so the order of this array must match the
    // enumeration.
    QWidget* pages[] = {m_pageUser, m_pageLogin, m_pageCloud, m_pageAccess, m_pageOptions};
    m_pages->setCurrentWidget(pages[static_cast<int>(page)]);
}

// Resets both rights boxes to the defaults of the chosen level, so ticks made before a change of
// level are lost. A box can be edited only if both the level and the layout allow it.
void tAddUserForm::AccessChanged()
{
    const auto level = static_cast<std::uint8_t>(m_access->currentData().toInt());
    const tRightsBoxes boxes = RightsForLevel(level, m_access->isEnabled() || m_layout.rightsEnabled);
    for (QCheckBox* box : {m_editChords, m_deleteResults}) {
        box->setChecked(boxes.checked);
        box->setEnabled(boxes.enabled && m_layout.rightsEnabled);
    }
}

// Needs m_layout to be set already, since the offered levels, the selected one and the enabled
// state come from it.
void tAddUserForm::FillAccess(const tUserInfo& user)
{
    m_access->clear();
    for (const std::uint8_t level : m_layout.accessLevels)
        m_access->addItem(LangQText(kLevelTexts[level]), level);
    m_access->setCurrentIndex(m_access->findData(m_layout.accessSelected));
    m_access->setEnabled(m_layout.accessEnabled);
    // Called directly because PrepareForUser has m_updating set, which makes the combo box handler
    // skip it. It has to run before the stored options are applied, or the level defaults would
    // replace them.
    AccessChanged();
    // An existing user's own options override the level defaults. A new user has none yet and
    // keeps the defaults.
    if (!m_context.adding) {
        m_editChords->setChecked(user.HasOption(uoAllowEditChords));
        m_deleteResults->setChecked(user.HasOption(uoAllowDeleteTutorResults));
    }
}

// Shows the classes the edited profile belongs to. The list is for display: ReadInput does not
// read it back.
void tAddUserForm::FillClassList()
{
    m_classes->clear();
    // PrepareStudentRights disables the list, so a later full use of the same dialog must enable
    // it again.
    m_classes->setEnabled(true);
    tClassList* list = ClassList();
    if (list == nullptr)
        return;
    (void)list->LoadFromFile();
    // Membership comes from the profile held by m_cloud, so m_cloud.Begin must have run before the
    // pages are filled.
    const tUserInfo& edited = m_cloud.Edited();
    for (int i = 0; i < list->Count(); ++i) {
        const tClassInfo* info = list->GetClass(i);
        // Cloud and local classes never appear together. While cloud sync is active a class needs
        // a cloud id that the user has; otherwise only local classes with a matching local id are
        // listed.
        const bool listed = m_context.cloudActive ? info->IsCloudClass() && edited.CloudClasses.Contains(info->CloudId())
                                                  : !info->IsCloudClass() && edited.LocalClasses.Contains(info->LocalId());
        if (listed)
            m_classes->addItem(QString::fromStdString(info->GetName()));
    }
}

// Fills all pages from one profile. With setButtons true this is the first fill; with false it is
// a refill from the online profile, which keeps the password state, the OK text, the initial user
// name and the page the user is on.
void tAddUserForm::PrepareForUser(const tUserInfo& u, const std::string& caption, bool setButtons)
{
    m_updating = true;
    m_fullDialog = true;
    setWindowTitle(QString::fromStdString(caption));
    // Comes before the widgets are touched, because their visibility and enabled state below are
    // read from m_layout.
    m_layout = PrepareLayout(u, m_context);
    const bool keepMarkers = !setButtons;
    const tEditorInput fresh = InputFromUser(u);
    // A refill leaves m_input alone, so a password typed before the online profile arrived is not
    // lost and the marker stays where it was.
    if (!keepMarkers)
        m_input = fresh;

    m_pages->setTabVisible(0, true);
    m_range->clear();
    std::vector<std::pair<std::string, int>> ranges;
    DataAxs::FillVoiceRangeList(ranges, true);
    for (const auto& [name, kind] : ranges)
        m_range->addItem(QString::fromStdString(name), kind);
    // A range kind that is not in the list falls back to the first entry.
    const int at = m_range->findData(u.voiceRange);
    m_range->setCurrentIndex(at < 0 ? 0 : at);
    // Set explicitly because the combo box signals only a change of index, and the selected index
    // may be the one it already had.
    m_editRange->setEnabled(m_range->currentData().toInt() == kVoiceRangeCustom);
    m_customLow = u.customRangeLow;
    m_customHigh = u.customRangeHigh;
    m_first->setText(QString::fromStdString(u.firstname));
    m_last->setText(QString::fromStdString(u.lastname));
    m_email->setText(QString::fromStdString(u.email));
    // This hint has no member of its own, so it is looked up by the object name given in
    // BuildUserPage.
    if (auto* emailHint = findChild<QLabel*>("Label_Email2"))
        emailHint->setVisible(m_layout.emailHint);

    m_pages->setTabVisible(1, m_layout.localLoginPage);
    m_userId->setVisible(m_layout.userIdLabel);
    m_userId->setText(LangQText(4059) + "=" + QString::number(u.userID));
    m_admin->setVisible(m_layout.adminBox);
    m_admin->setChecked(false);
    for (QWidget* w : std::initializer_list<QWidget*>{m_password, m_password2, m_passwordLabel, m_password2Label,
                                                      m_passwordHint})
        w->setVisible(m_layout.passwordRows);
    m_userName->setEnabled(m_layout.userNameEnabled);
    m_userNameLabel->setEnabled(m_layout.userNameEnabled);
    m_userNameHint->setVisible(m_layout.userNameHint);
    m_password->setEnabled(!m_layout.localLoginReadOnly);
    m_password2->setEnabled(!m_layout.localLoginReadOnly);
    m_userName->setText(QString::fromStdString(u.username));
    ShowSecret(m_password, m_input.password);
    ShowSecret(m_password2, m_input.password2);

    ShowHintLabel(m_context.atLogin);
    m_pages->setTabVisible(2, m_layout.cloudPage);
    m_cloudEnable->setText(QString::fromStdString(SafeFormat(LangText(4166), {u.username})));
    m_cloudEnable->setVisible(m_layout.cloudEnableVisible);
    m_cloudHint->setVisible(m_layout.cloudEditsEnabled);
    m_cloudGroup->setEnabled(m_layout.cloudEditsEnabled);
    m_checkAccount->setEnabled(m_layout.cloudEditsEnabled);
    m_cloudAccount->setText(QString::fromStdString(u.cloudAccount));
    m_cloudUser->setText(QString::fromStdString(u.cloudUsername));
    ShowSecret(m_cloudPassword, m_input.cloudPassword);
    m_cloudEnable->setChecked(u.HasOption(uoEnableCloudSync));

    m_pages->setTabVisible(3, m_layout.accessPage);
    if (m_layout.accessPage)
        FillAccess(u);
    m_pages->setTabVisible(4, m_layout.optionsPage);
    if (m_layout.optionsPage)
        FillClassList();
    if (setButtons) {
        m_ok->setText(LangQText(m_layout.okTextId));
        // OkClick passes this name to IsUserNameFree along with the typed one. It is empty for a
        // new user, and a refill must not replace it, so it is set only on the first fill.
        m_initialUserName = m_context.adding ? std::string() : u.username;
        SetPage(m_layout.activePage);
    }
    m_updating = false;
}

tEditorInput tAddUserForm::ReadInput() const
{
    // The password texts are not read from their edits, since a marker would then be taken for a
    // password. Other texts are copied as typed, with blanks still around them.
    tEditorInput in = m_input;   // the password edits' state
    in.firstname = m_first->text().toStdString();
    in.lastname = m_last->text().toStdString();
    in.email = m_email->text().toStdString();
    in.voiceRangeKind = static_cast<std::uint8_t>(m_range->currentData().toInt());
    in.customLow = m_customLow;
    in.customHigh = m_customHigh;
    in.userName = m_userName->text().toStdString();
    in.adminChecked = m_admin->isChecked();
    in.cloudEnabled = m_cloudEnable->isChecked();
    in.cloudAccount = m_cloudAccount->text().toStdString();
    in.cloudUserName = m_cloudUser->text().toStdString();
    in.accessLevel = static_cast<std::uint8_t>(m_access->currentData().toInt());
    in.allowEditChords = m_editChords->isChecked();
    in.allowDeleteTutorResults = m_deleteResults->isChecked();
    return in;
}

// Gives the password the cloud check is to use: the profile's own while the marker stands,
// otherwise what was typed, even if that is empty.
std::string tAddUserForm::CloudPassword() const
{
    return m_input.cloudPassword.KeepsStored() ? m_cloud.Edited().GetCloudPassword() : m_input.cloudPassword.Typed();
}

void tAddUserForm::ShowFailure(const tValidation& v)
{
    // The page is switched first so that the field is visible when it gets the focus further down.
    SetPage(v.page);
    if (v.clearPasswords) {
        // clear() does not emit textEdited, so TrackSecret does not see it and the state is reset
        // by hand. With touched set, the empty text counts as an edit and the next key press is
        // taken as typed.
        m_input.password = {};
        m_input.password2 = {};
        m_input.password.touched = m_input.password2.touched = true;
        m_password->clear();
        m_password2->clear();
    }
    if (v.clearCloudPassword) {
        m_input.cloudPassword = {};
        m_input.cloudPassword.touched = true;
        m_cloudPassword->clear();
    }
    QLineEdit* field = nullptr;
    switch (v.field) {
    case tField::Firstname: field = m_first; break;
    case tField::Lastname: field = m_last; break;
    case tField::Username:
        field = m_userName;
        // The layout may have disabled the name, and a disabled edit cannot take the focus or be
        // corrected.
        m_userName->setEnabled(true);
        m_userNameLabel->setEnabled(true);
        break;
    case tField::Password: field = m_password; break;
    case tField::CloudUsername: field = m_cloudUser; break;
    case tField::CloudAccount: field = m_cloudAccount; break;
    case tField::CloudPassword: field = m_cloudPassword; break;
    case tField::None: break;
    }
    if (field)
        field->setFocus();
    DialogHelpers::ShowInfoMessage(LangText(v.textId), "");
}

// Ends in one of three ways: it accepts at once, stays open with a message, or starts an upload
// that closes the dialog later.
void tAddUserForm::OkClick()
{
    // The rights-only dialog hides the user and login pages, so their contents must not be
    // validated.
    if (!m_fullDialog) {
        accept();
        return;
    }
    tUserFileList* store = UserFileList();
    const tEditorInput in = ReadInput();
    // The name test is passed in as a function, so the validation does not need to know the store.
    // Without a store every name counts as free.
    const tValidation v = ValidateInput(in, m_layout, m_cloud.Edited(), [&](const std::string& name) {
        return store ? IsUserNameFree(name, m_initialUserName, *store) : true;
    });
    if (!v.ok) {
        ShowFailure(v);
        return;
    }
    // Without cloud sync, a cloud page or a connector there is nothing to upload, and the caller
    // stores the entries after accept.
    if (!m_cloudEnable->isChecked() || !m_layout.cloudPage || !m_connector) {
        accept();
        return;
    }
    for (QLineEdit* edit : {m_cloudAccount, m_cloudUser})
        edit->setText(edit->text().trimmed());
    // Read a second time because the first copy still has the blanks: an account typed with a
    // space at its end must be compared and uploaded without it.
    const tEditorInput trimmed = ReadInput();
    // An approved account skips the store's test. The trimming above does not withdraw the
    // approval, since setText does not emit textEdited.
    if (m_cloud.Approved() || (store && store->CheckCloudUserFree(m_cloud.Edited().userID, trimmed.cloudAccount,
                                                                   trimmed.cloudUserName)))
        m_cloud.UploadUser(false, trimmed, m_layout);   // closes once the upload succeeded
}

void tAddUserForm::StartCloudCheck(bool start)
{
    if (!m_connector)
        return;
    m_cloud.StartCloudCheck(start, m_cloudAccount->text().trimmed().toStdString(),
                            m_cloudUser->text().trimmed().toStdString(), CloudPassword());
    // Name and email are locked while the check is on, as the online profile may refill them.
    // Switching sync off unlocks them.
    for (QLineEdit* edit : {m_first, m_last, m_email})
        edit->setEnabled(!start);
}

void tAddUserForm::SetBusy(bool busy)
{
    m_progress->setVisible(busy);
    m_ok->setEnabled(!busy);
    m_checkAccount->setEnabled(!busy && m_cloudGroup->isEnabled());
    m_pages->setEnabled(!busy);
    // The end of cloud work also lifts the lock that StartCloudCheck put on name and email.
    if (!busy)
        for (QLineEdit* edit : {m_first, m_last, m_email})
            edit->setEnabled(true);
}

void tAddUserForm::Refill()
{
    const tUserInfo& edited = m_cloud.Edited();
    // The profile comes from m_cloud and false marks a refill, so the user's page and typed
    // passwords survive.
    PrepareForUser(edited, SafeFormat(LangText(kTxtEditUserCaption), {OSCommon::TrimBlanks(edited.GetFullName())}), false);
}

void tAddUserForm::UncheckCloudSync()
{
    const QSignalBlocker block(m_cloudEnable);
    m_cloudEnable->setChecked(false);
}

void tAddUserForm::EnableCheckButton()
{
    // isEnabled also counts disabled parents, so this turns the button on only when both the cloud
    // group and the pages around it are enabled.
    m_checkAccount->setEnabled(m_cloudGroup->isEnabled());
}

void tAddUserForm::After(int milliseconds, std::function<void()> call)
{
    // The dialog is the context object, so Qt drops the pending call if the dialog is destroyed
    // before the time is up.
    QTimer::singleShot(milliseconds, this, std::move(call));
}

// Sets up the dialog for a new user without running it; NewUser does that.
void tAddUserForm::PrepareNew(std::uint8_t level, bool makeCurrent)
{
    tUserFileList* store = UserFileList();
    std::unique_ptr<tUserInfo> user = tUserInfo::CreateWithDetails(true);
    // Level 4 means no choice by the caller: the access that CreateWithDetails gave stays. Any
    // other value is taken over.
    if (level != 4)
        user->access = level;
    // With this kind of authentication, a user who is to become the current one starts with the
    // system's short name.
    if (makeCurrent && CommonSettingsRec.AuthenticationKind == 1)
        user->username = OSUserShortName;
    // Starting from an empty context keeps flags of an earlier use of the dialog from leaking into
    // this one.
    m_context = {};
    m_context.atLogin = makeCurrent;
    m_context.adding = true;
    m_context.authMode = CommonSettingsRec.AuthenticationKind;
    m_context.current = makeCurrent || store == nullptr ? nullptr : store->CurrentUser();
    m_context.cloudActive = store && store->IsCloudSyncActive();
    m_context.osShortName = OSUserShortName;
    // Must come before PrepareForUser, which reads the edited profile for the class list.
    m_cloud.Begin(*user, m_context.current);
    PrepareForUser(*user, LangText(kTxtNewUserCaption), true);
}

bool tAddUserForm::NewUser(std::uint8_t level, bool makeCurrent)
{
    PrepareNew(level, makeCurrent);
    const bool ok = exec() == QDialog::Accepted;
    if (m_connector)
        m_cloud.Close();
    if (!ok)
        return false;
    tUserFileList* store = UserFileList();
    std::unique_ptr<tUserInfo> user = tUserInfo::CreateWithDetails(true);
    // The new record starts from the profile m_cloud worked on, which may have come from the
    // online service, and StoreUser then lays the dialog's entries over it.
    user->AssignFromUser(m_cloud.Edited());
    // Cleared so that the record does not carry an id over from the edited profile when it is
    // saved.
    user->userID = -1;
    user->DetailsLoaded = true;
    StoreUser(*user, ReadInput(), m_layout, m_cloud.Edited(), m_cloud.Approved(), RequestAdminRight);
    // Saved before it is added, so a failed save leaves the list of users as it was.
    if (store == nullptr || !user->Save()) {
        (void)DialogHelpers::ShowAppMessageBox(LangText(kTxtSaveFailed), "", 0);
        return false;
    }
    // Ownership moves to the store here and user is empty afterwards, so the returned pointer is
    // the one to make current.
    tUserInfo* listed = store->AddUser(std::move(user));
    if (makeCurrent)
        store->SetCurrentUser(listed);
    return true;
}

void tAddUserForm::PrepareEdit(tUserInfo& user, bool atLogin)
{
    tUserFileList* store = UserFileList();
    m_context = {};
    m_context.atLogin = atLogin;
    m_context.authMode = CommonSettingsRec.AuthenticationKind;
    m_context.current = store ? store->CurrentUser() : nullptr;
    m_context.cloudActive = store && store->IsCloudSyncActive();
    m_context.osShortName = OSUserShortName;
    m_cloud.Begin(user, m_context.current);
    PrepareForUser(user, SafeFormat(LangText(kTxtEditUserCaption), {OSCommon::TrimBlanks(user.GetFullName())}), true);
}

bool tAddUserForm::EditUser(tUserInfo& user, bool atLogin)
{
    // Access and link state are noted before StoreUser overwrites the user, since both are
    // compared with the new state at the end. Levels 1 and 5 both count as student.
    const std::uint8_t before = user.GetEffectiveAccess();
    const bool wasStudent = before == 1 || before == 5;
    const bool wasLinked = user.HasOption(uoEnableCloudSync);
    PrepareEdit(user, atLogin);
    if (m_cloudEnable->isChecked())
        StartCloudCheck(true);   // the online profile refills the dialog
    const bool ok = exec() == QDialog::Accepted;
    if (m_connector)
        m_cloud.Close();
    // Cloud work that was still running when the dialog closed may have left OK disabled through
    // SetBusy, which would block the next use.
    m_ok->setEnabled(true);
    if (!ok)
        return false;
    StoreUser(user, ReadInput(), m_layout, m_cloud.Edited(), m_cloud.Approved(), RequestAdminRight);
    (void)user.Save();
    if (LinkLeavesResultsLocal(wasLinked, user))
        DialogHelpers::ShowInfoMessage(LangText(kTxtEarlierResultsStayLocal), "");
    const tUserFileList* store = UserFileList();
    const std::uint8_t after = user.GetEffectiveAccess();
    const bool isStudent = after == 1 || after == 5;
    // Reported only for the current user and only when the status really flips: from level 1 to 2
    // the callback gets true, from 1 to 5 it is not called.
    if (store && store->CurrentUser() == &user && wasStudent != isStudent && StudentStatusChanged)
        StudentStatusChanged(wasStudent);
    return true;
}

// Each right is 0 for off, 1 for on and 2 for mixed, where the chosen students differ. The first
// is editing chords, the second deleting results.
void tAddUserForm::PrepareStudentRights(const std::string& names, const std::array<std::uint8_t, 2>& rights)
{
    // Makes OkClick accept without validation, because the other pages are hidden and hold no
    // valid entries.
    m_fullDialog = false;
    tUserFileList* store = UserFileList();
    const bool cloudActive = store && store->IsCloudSyncActive();
    m_pages->setTabVisible(0, false);
    m_pages->setTabVisible(1, false);
    m_pages->setTabVisible(2, false);
    m_pages->setTabVisible(3, true);
    m_pages->setTabVisible(4, true);
    ShowHintLabel(false);
    // Without this, filling the combo box would run AccessChanged with the layout of an earlier
    // use.
    m_updating = true;
    m_access->clear();
    m_access->addItem(LangQText(4132), 1);
    m_access->setEnabled(!cloudActive);
    m_updating = false;
    QCheckBox* boxes[] = {m_editChords, m_deleteResults};
    for (int i = 0; i < 2; ++i) {
        boxes[i]->setEnabled(!cloudActive);
        // Only a box that starts mixed can be set to mixed again. With rights 2 and 1, the first
        // box cycles through three states and the second through two.
        boxes[i]->setTristate(rights[static_cast<std::size_t>(i)] == 2);
        boxes[i]->setCheckState(rights[static_cast<std::size_t>(i)] == 2   ? Qt::PartiallyChecked
                                : rights[static_cast<std::size_t>(i)] == 1 ? Qt::Checked
                                                                            : Qt::Unchecked);
    }
    m_classes->clear();
    m_classes->setEnabled(false);
    setWindowTitle(QString::fromStdString(SafeFormat(LangText(kTxtEditUserCaption), {names})));
    SetPage(tPage::Access);
    m_ok->setText(LangQText(90));
}

// The reverse of PrepareStudentRights: a result of 2 means the box was left mixed, so the
// students' differing values were not unified.
std::array<std::uint8_t, 2> tAddUserForm::StudentRights() const
{
    std::array<std::uint8_t, 2> rights{};
    const QCheckBox* boxes[] = {m_editChords, m_deleteResults};
    for (std::size_t i = 0; i < 2; ++i) {
        const Qt::CheckState state = boxes[i]->checkState();
        rights[i] = state == Qt::PartiallyChecked ? 2 : state == Qt::Checked ? 1 : 0;
    }
    return rights;
}

bool tAddUserForm::EditStudentRights(const std::string& names, std::array<std::uint8_t, 2>& rights)
{
    PrepareStudentRights(names, rights);
    const bool ok = exec() == QDialog::Accepted;
    // On cancel the caller's values stay untouched.
    if (ok)
        rights = StudentRights();
    // Undoes what the rights mode changed, so that the same dialog can next add or edit a user
    // with plain two-state boxes and full validation.
    for (QCheckBox* box : {m_editChords, m_deleteResults})
        box->setTristate(false);
    m_fullDialog = true;
    return ok;
}

}  // namespace UserEditor
