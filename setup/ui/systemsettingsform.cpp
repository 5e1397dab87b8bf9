/*
 * Shows the system settings window, with a login page and, when the model asks for them, a data
 * files page and a tools page. The widgets hold no settings of their own: handlers pass input to
 * m_model, and Sync writes the model's state back to the controls. Reload runs at each show event,
 * starts the model and puts the tabs together. OK passes through done, where the model can refuse
 * to close. ShowSystemSettings runs the whole cycle with a form made for that one call.
 */
#include "setup/ui/systemsettingsform.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <stdexcept>

#include "core/ui/langqtext.h"
#include "platform/langtexts.h"

namespace {

// Texts of our own where no number names the control.
constexpr int kTxtLoginTab = 9667;
constexpr int kTxtToolsTab = 9661;
constexpr int kTxtUseDefault = 9662;
constexpr int kTxtUseSpecific = 9663;
constexpr int kTxtDeleteResultsLabel = 9664;
constexpr int kTxtDeleteButton = 9665;
constexpr int kTxtSaveDefaults = 9666;
// Numbers the language file gives this window.
constexpr int kTxtOk = 90;
constexpr int kTxtCancel = 93;
constexpr int kTxtHelp = 80;
constexpr int kTxtCaption = 6400;
constexpr int kTxtAuthentication = 4185;
// In the order of the radio buttons, whose ids 0 to 2 are the model's authentication modes.
constexpr int kTxtAuthModes[3] = {4187, 6404, 4188};
constexpr int kTxtAllowNewUsers = 4190;
constexpr int kTxtBrowse = 5110;
constexpr int kTxtDatafilesTab = 6426;
constexpr int kTxtProxy = 6417;
constexpr int kTxtAlternative = 6420;
constexpr int kTxtAccount = 6422;

// Days since 1899-12-30, as the result files date their entries.
double DaysOf(const QDate& date) { return static_cast<double>(date.toJulianDay() - QDate(1899, 12, 30).toJulianDay()); }
// The cast drops the time of day: 2.75 becomes 2 days and gives 1900-01-01.
QDate DateOf(double days) { return QDate(1899, 12, 30).addDays(static_cast<qint64>(days)); }

}  // namespace

// The order matters: the pages must exist before ApplyTexts and the event filter loop look for
// their children, and the captions must be set before the size is taken.
TSystemadminForm::TSystemadminForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("tSystemadmin");
    setModal(true);
    setFont(QFont("DejaVu Sans", 9));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName("PageControl1");
    layout->addWidget(m_tabs);
    auto* login = new QWidget;
    login->setObjectName("TabSheet_Login");
    // The server pages belong to the window even while they are not tabs, so they go with it.
    m_datafiles = new QWidget(this);
    m_datafiles->setObjectName("TabSheet_Datafiles");
    // A child outside any layout would otherwise appear in the window's corner when the window is
    // shown.
    m_datafiles->hide();
    m_tools = new QWidget(this);
    m_tools->setObjectName("TabSheet_Tools");
    m_tools->hide();
    BuildLogin(login);
    BuildDatafiles(m_datafiles);
    BuildTools(m_tools);
    // The login page has no parent until the tab widget takes it here. Its title is set in Reload.
    m_tabs->addTab(login, QString());

    auto* buttons = new QHBoxLayout;
    m_help = new QPushButton(this);
    m_help->setObjectName("Button_Help");
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName("Button_Cancel");
    m_ok = new QPushButton(this);
    m_ok->setObjectName("Button_Ok");
    m_ok->setDefault(true);
    buttons->addWidget(m_help);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);
    // accept and reject both end in done, so only there can OK be held back.
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The help service may be unset, in which case the button does nothing.
    connect(m_help, &QPushButton::clicked, this, [] {
        if (const auto& show = SystemSettingsServices().ShowHelpTopic)
            show(kSystemSettingsHelpContext);
    });
    ApplyTexts();
    // A key press goes to the focused widget first, so the filter has to sit on each child as well
    // as on the window. findChildren searches all levels and includes the hidden server pages, but
    // a widget created later would not be covered.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    // Each dimension is raised to its minimum separately: a hint of 400 by 350 becomes 440 by 350.
    setFixedSize(sizeHint().expandedTo(QSize(440, 330)));
}

// Creates the login controls and connects them to the model. The toggled signals also fire when
// Sync sets a check box, so their handlers test m_syncing; idClicked and textEdited come from the
// user alone and need no test.
void TSystemadminForm::BuildLogin(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(page);
    group->setObjectName("RadioGroup_Authentication");
    auto* groupLayout = new QVBoxLayout(group);
    m_auth = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        m_authButtons[i] = new QRadioButton(group);
        m_authButtons[i]->setObjectName(QString("RadioGroup_Authentication_%1").arg(i));
        m_auth->addButton(m_authButtons[i], i);
        groupLayout->addWidget(m_authButtons[i]);
    }
    layout->addWidget(group);
    m_allowNewUsers = new QCheckBox(page);
    m_allowNewUsers->setObjectName("CheckBox_AllowNewUsers");
    layout->addWidget(m_allowNewUsers);
    auto* accountRow = new QHBoxLayout;
    m_accountLabel = new QLabel(page);
    m_accountLabel->setObjectName("Label_CloudAccount");
    m_account = new QLineEdit(page);
    m_account->setObjectName("Edit_CloudAccount");
    m_accountLabel->setBuddy(m_account);
    accountRow->addWidget(m_accountLabel);
    accountRow->addWidget(m_account, 1);
    layout->addLayout(accountRow);
    m_proxy = new QCheckBox(page);
    m_proxy->setObjectName("CheckBox_ProxyAutoEnable");
    m_alternative = new QCheckBox(page);
    m_alternative->setObjectName("CheckBox_AlternativeCloudURL");
    layout->addWidget(m_proxy);
    layout->addWidget(m_alternative);
    layout->addStretch();

    // The mode also decides whether new users may be allowed, so the other controls are brought up
    // to date with Sync.
    connect(m_auth, &QButtonGroup::idClicked, this, [this](int id) {
        m_model.AuthenticationClick(id);
        Sync();
    });
    connect(m_allowNewUsers, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_syncing)
            m_model.SetAllowNewUsers(on);
    });
    // The model may store something other than what was typed, so its text is written back.
    // setText moves the cursor to the end, hence the saved position; without it, typing in the
    // middle would jump. setText does not raise textEdited, so there is no loop.
    connect(m_account, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int cursor = m_account->cursorPosition();
        m_model.SetCloudAccount(text.toStdString());
        m_account->setText(QString::fromStdString(m_model.CloudAccount()));
        m_account->setCursorPosition(cursor);
    });
    connect(m_proxy, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_syncing)
            m_model.SetProxy(on);
    });
    connect(m_alternative, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_syncing)
            m_model.SetAlternativeCloud(on);
    });
}

// The two radio buttons exclude each other because they share a parent, without a button group.
// Each handler changes the model first and then calls Sync, which also enables or disables the
// path edit and the browse button.
void TSystemadminForm::BuildDatafiles(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    m_dataFiles = new QLabel(page);
    m_dataFiles->setObjectName("Label_DataFiles");
    m_useDefault = new QRadioButton(page);
    m_useDefault->setObjectName("RadioButton_UseDefault");
    m_defaultDirectory = new QLabel(page);
    m_defaultDirectory->setObjectName("Label_DefaultDirectory");
    m_useSpecific = new QRadioButton(page);
    m_useSpecific->setObjectName("RadioButton_UseSpecific");
    auto* pathRow = new QHBoxLayout;
    m_path = new QLineEdit(page);
    m_path->setObjectName("Edit_SharedFolderPath");
    m_browse = new QPushButton(page);
    m_browse->setObjectName("Button_BrowseSharedFolder");
    pathRow->addWidget(m_path, 1);
    pathRow->addWidget(m_browse);
    layout->addWidget(m_dataFiles);
    layout->addWidget(m_useDefault);
    layout->addWidget(m_defaultDirectory);
    layout->addWidget(m_useSpecific);
    layout->addLayout(pathRow);
    layout->addStretch();
    connect(m_useDefault, &QRadioButton::clicked, this, [this] {
        m_model.UseDefaultClick(true);
        Sync();
    });
    connect(m_useSpecific, &QRadioButton::clicked, this, [this] {
        m_model.UseDefaultClick(false);
        Sync();
    });
    // Sync writes the path back only if the model's differs, so the cursor stays put during
    // ordinary typing.
    connect(m_path, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_model.PathEdited(text.toStdString());
        Sync();
    });
    // The chosen folder arrives through the model, and Sync puts it into the edit.
    connect(m_browse, &QPushButton::clicked, this, [this] {
        m_model.BrowseSharedFolder();
        Sync();
    });
}

void TSystemadminForm::BuildTools(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    m_deleteLabel = new QLabel(page);
    m_deleteLabel->setObjectName("Label_DeleteResults");
    auto* row = new QHBoxLayout;
    m_date = new QDateEdit(page);
    m_date->setObjectName("DateTimePicker1");
    m_date->setCalendarPopup(true);
    m_delete = new QPushButton(page);
    m_delete->setObjectName("Button_Delete");
    row->addWidget(m_date);
    row->addWidget(m_delete);
    row->addStretch();
    m_progress = new QLabel(page);
    m_progress->setObjectName("Label4");
    m_saveDefaults = new QPushButton(page);
    m_saveDefaults->setObjectName("Button_SaveDefaultSettings");
    layout->addWidget(m_deleteLabel);
    layout->addLayout(row);
    layout->addWidget(m_progress);
    layout->addWidget(m_saveDefaults, 0, Qt::AlignLeft);
    layout->addStretch();
    connect(m_delete, &QPushButton::clicked, this, [this] {
        // The progress callback processes events while the deletion runs, so a second click could
        // start another one inside it. Afterwards the model decides whether the button is enabled
        // again.
        m_delete->setEnabled(false);
        // The first callback supplies the cut date as a day number, the second shows each progress
        // line.
        m_model.DeleteResults(
            [this] {
                const QDate date = m_date->date();
                // An invalid date leaves by exception, so no day number is returned that could
                // pass for a real limit.
                if (!date.isValid())
                    throw std::invalid_argument("no date");
                return DaysOf(date);
            },
            [this](const std::string& line) {
                m_progress->setText(QString::fromStdString(line));
                // The deletion runs on the window's own thread; without this the label would not
                // be repainted until the end.
                QCoreApplication::processEvents();
            });
        m_delete->setEnabled(m_model.DeleteEnabled());
    });
    connect(m_saveDefaults, &QPushButton::clicked, this, [this] { m_model.SaveDefaultSettings(); });
}

// Sets the captions that stay the same for the window's life. Tab titles and the texts that depend
// on the model are set in Reload.
void TSystemadminForm::ApplyTexts()
{
    setWindowTitle(LangQText(kTxtCaption));
    m_ok->setText(LangQText(kTxtOk));
    m_cancel->setText(LangQText(kTxtCancel));
    m_help->setText(LangQText(kTxtHelp));
    // The group box has no member, so it is found by the object name given in BuildLogin. The two
    // names must match, as the result is used without a null test.
    findChild<QGroupBox*>("RadioGroup_Authentication")->setTitle(LangQText(kTxtAuthentication));
    for (int i = 0; i < 3; ++i)
        m_authButtons[i]->setText(LangQText(kTxtAuthModes[i]));
    m_allowNewUsers->setText(LangQText(kTxtAllowNewUsers));
    m_accountLabel->setText(LangQText(kTxtAccount) + ":");
    m_proxy->setText(LangQText(kTxtProxy));
    m_alternative->setText(LangQText(kTxtAlternative));
    m_useDefault->setText(LangQText(kTxtUseDefault));
    m_useSpecific->setText(LangQText(kTxtUseSpecific));
    m_browse->setText(LangQText(kTxtBrowse));
    m_deleteLabel->setText(LangQText(kTxtDeleteResultsLabel));
    m_delete->setText(LangQText(kTxtDeleteButton));
    m_saveDefaults->setText(LangQText(kTxtSaveDefaults));
}

// Starts the model, then rebuilds the tabs from its answer. Show comes first because everything
// after it reads the model.
void TSystemadminForm::Reload()
{
    m_model.Show();
    // Takes away what an earlier show added, leaving the login tab at index 0: with three tabs,
    // index 1 is removed twice. removeTab does not delete the page, so the same widgets can be
    // added again below.
    while (m_tabs->count() > 1)
        m_tabs->removeTab(1);
    if (m_model.ServerTabsShown()) {
        m_tabs->addTab(m_datafiles, LangQText(kTxtDatafilesTab));
        m_tabs->addTab(m_tools, LangQText(kTxtToolsTab));
        m_dataFiles->setText(LangQText(SystemSettingsText::kTxtDataFilesLabel));
        m_defaultDirectory->setText(QString::fromStdString(m_model.DefaultDirectoryText()));
        // The picker is set only here and not in Sync, so a date the user picks survives the other
        // controls' updates.
        m_date->setDate(DateOf(m_model.CutDate()));
    }
    m_tabs->setTabText(0, LangQText(kTxtLoginTab));
    m_tabs->setCurrentIndex(0);
    Sync();
}

// Writes the model's state to the controls. While m_syncing is set, the check box handlers ignore
// the signals caused by this, which would otherwise write half-updated state back into the model.
void TSystemadminForm::Sync()
{
    m_syncing = true;
    // There is no button for a mode outside 0 to 2, and then the current choice stays.
    if (QAbstractButton* b = m_auth->button(m_model.AuthenticationMode()))
        b->setChecked(true);
    m_allowNewUsers->setChecked(m_model.AllowNewUsers());
    m_allowNewUsers->setEnabled(m_model.AllowNewUsersEnabled());
    m_allowNewUsers->setVisible(m_model.AllowNewUsersVisible());
    // Setting an equal text would still move the cursor, so it is written only when it differs.
    if (m_account->text().toStdString() != m_model.CloudAccount())
        m_account->setText(QString::fromStdString(m_model.CloudAccount()));
    m_proxy->setChecked(m_model.Proxy());
    m_alternative->setChecked(m_model.AlternativeCloud());
    m_proxy->setVisible(tSystemadmin::AdvancedVisible());
    m_alternative->setVisible(tSystemadmin::AdvancedVisible());
    // The server pages are left alone while their tabs are not shown.
    if (m_model.ServerTabsShown()) {
        (m_model.UseDefault() ? m_useDefault : m_useSpecific)->setChecked(true);
        if (m_path->text().toStdString() != m_model.Path())
            m_path->setText(QString::fromStdString(m_model.Path()));
        m_path->setEnabled(m_model.PathEnabled());
        m_browse->setEnabled(m_model.PathEnabled());
    }
    m_syncing = false;
}

// Reloads before the base class handles the event, so the tabs and values are in place when the
// window appears.
void TSystemadminForm::showEvent(QShowEvent* event)
{
    Reload();
    QDialog::showEvent(event);
}

// Sees key presses before the watched widget does. The model is asked only about the A key, with
// or without Ctrl, and Sync follows only if it returns true.
bool TSystemadminForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_A && m_model.KeyDown(key->modifiers().testFlag(Qt::ControlModifier), 'A'))
            Sync();   // and passed on: the edit still selects all
    }
    return QDialog::eventFilter(watched, event);
}

// Every way of closing by accept or reject ends here, but the model is asked only for OK; Cancel
// closes without a check.
void TSystemadminForm::done(int result)
{
    if (result == QDialog::Accepted && !m_model.CloseWithOk()) {
        // The page must be in front before its edit can take the focus.
        m_tabs->setCurrentWidget(m_datafiles);
        Sync();
        // A disabled edit cannot take the focus, so it is tested after Sync has set its state.
        if (m_model.PathFocus() && m_path->isEnabled())
            m_path->setFocus();
        return;   // a refused data location keeps the window open
    }
    QDialog::done(result);
}

// Blocks until the window closes. The result is true only if OK was pressed and the model agreed
// to close.
bool ShowSystemSettings(QWidget* parent)
{
    TSystemadminForm form(parent);
    return form.exec() == QDialog::Accepted;
}
