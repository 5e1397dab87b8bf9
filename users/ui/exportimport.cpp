/*
 * Runs one dialog for two jobs: writing a user's data to an archive in a folder or a mail, and
 * merging an archive into a user. Prepare shows just one of the two tabs, and that tab then
 * decides which user combo counts. An import takes two steps: OpenImportFile reads the archive
 * into m_data and m_imported, and ImportClick merges them into the chosen user. Both jobs share
 * m_exportFolder, which is loaded in Prepare, changed by each file chosen and stored when
 * ShowDialog ends. The work runs on the interface thread between SetBusy(true) and SetBusy(false).
 */
#include "users/ui/exportimport.h"

#include <filesystem>
#include <string>

#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "core/dialoghelpers.h"
#include "core/languages.h"
#include "core/regaccess.h"
#include "core/ui/langqtext.h"
#include "core/userlists.h"
#include "core/userstore.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace ExpImp {

namespace {

constexpr int kHelpContext = 10036;
constexpr int kTxtNoFolder = 4037;
constexpr int kTxtMakeFolder = 4112;   // "%s" = the folder

// A user without a first or last name is named without the blank between them.
std::string NameInMessage(const tUserInfo& user)
{
    // Cuts blanks at both ends: for " Ann " first is 1 and the last letter is at 3, so 3 - 1 + 1 =
    // 3 characters remain. A name of blanks only gives an empty string.
    std::string name = user.GetFullName();
    const auto first = name.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

// Returns the widget with its own type, so creating, naming and storing it fit in one expression.
template <typename T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

// Compares the last extension without regard to case: "data.CXZ" passes, "data.cxz.bak" does not.
// The cast to unsigned char is needed because tolower is undefined for negative char values.
bool IsArchiveName(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".cxz";
}

}  // namespace

tExportImport::tExportImport(QWidget* parent) : QDialog(parent)
{
    setObjectName("tExportImport");
    setAcceptDrops(true);
    m_pages = Named(new QTabWidget, "PageControl1");

    // Widgets here are made without a parent; adding them to a layout or tab of the dialog gives
    // them one, and with it an owner that deletes them.
    auto* exportPage = Named(new QWidget, "TabSheet_Export");
    auto* exportLayout = new QVBoxLayout(exportPage);
    auto* from = Named(new QGroupBox(LangQText(4016)), "GroupBox_ExportFrom");
    auto* fromLayout = new QVBoxLayout(from);
    fromLayout->addWidget(Named(new QLabel(LangQText(4017)), "Label3"));
    m_fromUser = Named(new QComboBox, "ComboBox_FromUser");
    fromLayout->addWidget(m_fromUser);
    auto* to = Named(new QGroupBox(LangQText(4018)), "GroupBox_ExportTo");
    auto* toLayout = new QVBoxLayout(to);
    m_toFolder = Named(new QRadioButton(LangQText(4021)), "RadioButton_ToFolder");
    m_toMail = Named(new QRadioButton(LangQText(4019)), "RadioButton_ToEmail");
    toLayout->addWidget(m_toFolder);
    toLayout->addWidget(m_toMail);
    m_busyExport = Named(new QLabel(LangQText(4014)), "Label7");
    m_export = Named(new QPushButton(LangQText(4012)), "Button_Export");
    exportLayout->addWidget(from);
    exportLayout->addWidget(to);
    exportLayout->addWidget(m_busyExport);
    exportLayout->addStretch();
    exportLayout->addWidget(m_export, 0, Qt::AlignRight);

    auto* importPage = Named(new QWidget, "TabSheet_import");
    auto* importLayout = new QVBoxLayout(importPage);
    auto* hint = Named(new QLabel(LangQText(4042)), "Label4");
    hint->setWordWrap(true);
    auto* source = Named(new QGroupBox(LangQText(4043)), "GroupBox_ImportFrom");
    auto* sourceLayout = new QHBoxLayout(source);
    m_found = Named(new QLabel, "Label5");
    m_found->setWordWrap(true);
    m_choose = Named(new QPushButton(LangQText(94)), "SpeedButton2");
    sourceLayout->addWidget(m_found, 1);
    sourceLayout->addWidget(m_choose);
    auto* target = Named(new QGroupBox(LangQText(4048)), "GroupBox_ImportTo");
    auto* targetLayout = new QVBoxLayout(target);
    m_toUser = Named(new QComboBox, "ComboBox2");
    targetLayout->addWidget(m_toUser);
    m_busyImport = Named(new QLabel(LangQText(4004)), "Label6");
    m_import = Named(new QPushButton(LangQText(4002)), "Button_Import");
    importLayout->addWidget(hint);
    importLayout->addWidget(source);
    importLayout->addWidget(target);
    importLayout->addWidget(m_busyImport);
    importLayout->addStretch();
    importLayout->addWidget(m_import, 0, Qt::AlignRight);

    // The order matters: Prepare and SelectedUser address the export page as tab 0, and Prepare
    // addresses the import page as tab 1.
    m_pages->addTab(exportPage, LangQText(4012));
    m_pages->addTab(importPage, LangQText(4002));
    auto* help = Named(new QPushButton(LangQText(80)), "Button_Help");
    m_close = Named(new QPushButton(LangQText(95)), "Button_Close");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(help);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
    resize(440, 340);
    m_busyExport->hide();
    m_busyImport->hide();

    // A user picked by hand becomes the store's selected user, which FillUserCombo then preselects
    // for a teacher at the next Prepare. Entries set by code do not raise activated and leave the
    // store alone.
    for (QComboBox* combo : {m_fromUser, m_toUser})
        connect(combo, &QComboBox::activated, this, [combo] {
            if (tUserFileList* store = UserFileList())
                if (auto* chosen = static_cast<tUserInfo*>(combo->currentData().value<void*>()))
                    store->SetSelectedUser(chosen);
        });
    connect(m_export, &QPushButton::clicked, this, [this] { ExportClick(); });
    connect(m_import, &QPushButton::clicked, this, [this] { ImportClick(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { OSCommon::ShowHelpTopic(kHelpContext); });
    // The file dialog starts in the last used folder. The result of OpenImportFile can be dropped
    // because it reports through m_found and the Import button.
    connect(m_choose, &QPushButton::clicked, this, [this] {
        std::string path;
        if (DialogHelpers::ExecuteFileDialog(false, path, m_exportFolder, "Cantorix export|*.cxz", LangText(4002)))
            (void)OpenImportFile(path);
    });
}

// True for access levels 2 and 3 of the logged-in user; without a store or a logged-in user it is
// false. It is asked anew each time, so nothing here caches the rights.
bool tExportImport::TeacherRights() const
{
    const tUserFileList* store = UserFileList();
    const tUserInfo* current = store ? store->CurrentUser() : nullptr;
    return current && (current->GetEffectiveAccess() == 2 || current->GetEffectiveAccess() == 3);
}

tUserInfo* tExportImport::SelectedUser() const
{
    // Never a nil user: without a choice (and always for a student), the logged-in user.
    const tUserFileList* store = UserFileList();
    // The one case in which this method itself answers null; the click handlers check for it
    // before they start.
    if (store == nullptr)
        return nullptr;
    // Asks for the tab's own visibility flag, which Prepare sets, so the answer is right even
    // before the dialog is on screen.
    const QComboBox* combo = m_pages->isTabVisible(0) ? m_fromUser : m_toUser;
    auto* chosen = static_cast<tUserInfo*>(combo->currentData().value<void*>());
    // The rights are checked here as well as in the disabled combo, so an entry for another user
    // has no effect without them.
    return chosen && TeacherRights() ? chosen : store->CurrentUser();
}

// Lists the users with a pointer to each as item data and preselects one. The combo does not own
// these users, so its entries are good only while the users exist; each Prepare refills it.
void tExportImport::FillUserCombo(QComboBox* combo)
{
    combo->clear();
    const tUserFileList* store = UserFileList();
    if (store == nullptr)
        return;
    tBasicUserFilterList all;
    store->GetAllUsers(all);
    // Stays 0, the first entry, when the wanted user is not in the list.
    int at = 0;
    // The user the teacher last chose (in the overview, say), else herself.
    const tUserInfo* selected =
        TeacherRights() && store->SelectedUser() != nullptr ? store->SelectedUser() : store->CurrentUser();
    for (int i = 0; i < all.Count(); ++i) {
        // Stored as void*, which QVariant holds without a registered type; readers must cast it
        // back to tUserInfo*.
        combo->addItem(QString::fromStdString(all.Line(i)), QVariant::fromValue(static_cast<void*>(all.GetUser(i))));
        if (all.GetUser(i) == selected)
            at = i;
    }
    combo->setCurrentIndex(all.Count() > 0 ? at : -1);
    combo->setEnabled(TeacherRights());
}

// Must run before the dialog is used, since it picks the page, fills the combo and fetches the
// folder. Without registry access the folder keeps its earlier value.
void tExportImport::Prepare(bool exportMode, bool toMail)
{
    m_found->clear();
    if (tOSregAccess* reg = OSregAccess())
        reg->GetExportPath(m_exportFolder);
    m_pages->setTabVisible(0, exportMode);
    m_pages->setTabVisible(1, !exportMode);
    setWindowTitle(exportMode ? LangQText(4012) : LangQText(4002));
    (toMail ? m_toMail : m_toFolder)->setChecked(true);
    FillUserCombo(exportMode ? m_fromUser : m_toUser);
    // Import stays off until OpenImportFile has accepted an archive.
    m_import->setEnabled(false);
}

// Stores the folder however the dialog was closed, so a folder used in a cancelled import or
// export is remembered too.
void tExportImport::ShowDialog(bool exportMode, bool toMail)
{
    Prepare(exportMode, toMail);
    exec();
    if (tOSregAccess* reg = OSregAccess())
        reg->SetExportPath(m_exportFolder);
}

// Locks the controls for the time of an export or import and shows the busy labels. Each call with
// true needs one with false after it, or the dialog stays locked. The combos come back only with
// teacher rights, and user input is left out of the event processing so that no click is handled
// in between.
void tExportImport::SetBusy(bool busy)
{
    m_idle = !busy;
    for (QWidget* w : std::initializer_list<QWidget*>{m_choose, m_import, m_export, m_close})
        w->setEnabled(m_idle);
    m_fromUser->setEnabled(m_idle && TeacherRights());
    m_toUser->setEnabled(m_idle && TeacherRights());
    m_busyExport->setVisible(busy);
    m_busyImport->setVisible(busy);
    // The export or import runs on this thread: paint the change before it starts.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool tExportImport::ExportUser(tUserInfo* user, std::uint8_t& parts, const std::string& folder, bool toMail,
                               const std::string& archiveName)
{
    // Cleared before the first return, so the caller never reads an old value after a failure.
    parts = 0;
    if (user == nullptr)
        return false;
    const std::string name = archiveName.empty() ? DefaultExportName(*user) : archiveName;
    bool ok = false;
    if (toMail) {
        ok = ExportUserToMail(*user, TeacherRights(), name, parts);
    } else {
        // The folder matters only on this path; a mail export ignores it.
        if (folder.empty()) {
            DialogHelpers::ShowInfoMessage(LangText(kTxtNoFolder), "");
            return false;
        }
        // Made absolute first, so the question and any error message name the full path.
        const std::string absolute = std::filesystem::absolute(folder).string();
        std::error_code error;
        if (!std::filesystem::is_directory(absolute, error)) {
            if (DialogHelpers::ShowAppMessageBox(SafeFormat(LangText(kTxtMakeFolder), {absolute}), "", 3) !=
                DialogHelpers::idYes)
                return false;
            // create_directories also returns false when it had nothing to create, so only a
            // folder that is still missing counts as failure.
            if (!std::filesystem::create_directories(absolute, error) && !std::filesystem::is_directory(absolute)) {
                DialogHelpers::ShowInfoMessage(absolute, error.message());
                return false;
            }
        }
        // The namespace is spelled out because the member function of the same name would
        // otherwise hide the free one.
        ok = ExpImp::ExportUser(*user, TeacherRights(), (std::filesystem::path(absolute) / name).string(), parts);
    }
    if (ok) {
        if (tUserFileList* store = UserFileList())
            store->LoadUserResults(user, true);
        DialogHelpers::ShowInfoMessage(SafeFormat(LangText(4028), {NameInMessage(*user)}), "");
    }
    return ok;
}

// Exports the selected user under the default name by mail, or to the file chosen in a save
// dialog. Cancelling that dialog exports nothing, and every path after SetBusy(true) ends in
// SetBusy(false).
void tExportImport::ExportClick()
{
    tUserInfo* user = SelectedUser();
    if (user == nullptr)
        return;
    SetBusy(true);
    std::uint8_t parts = 0;
    const std::string name = DefaultExportName(*user);
    if (m_toMail->isChecked()) {
        (void)ExportUser(user, parts, m_exportFolder, true, name);
    } else {
        // Plain joining, so m_exportFolder has to end in a separator. The places here that set it
        // from a path append "/": choosing /home/x/a.cxz leaves "/home/x/".
        std::string path = m_exportFolder + name;
        if (DialogHelpers::ExecuteFileDialog(true, path, m_exportFolder, "Cantorix export|*.cxz", LangText(4012))) {
            const std::filesystem::path chosen(path);
            m_exportFolder = chosen.parent_path().string() + "/";
            (void)ExportUser(user, parts, chosen.parent_path().string(), false, chosen.filename().string());
        }
    }
    SetBusy(false);
}

bool tExportImport::OpenImportFile(const std::string& path)
{
    // Dropped first, so a file that fails cannot leave the user of an earlier archive ready for
    // import.
    m_imported.reset();
    // The tests run from cheap to costly, and reading starts only for a regular file with the
    // right extension.
    bool ok = std::filesystem::is_regular_file(path) && IsArchiveName(path) && ReadImportArchive(path, m_data);
    if (ok) {
        // An archive that can be read but yields no user is treated like an unreadable one.
        m_imported = ImportedUser(m_data);
        ok = m_imported != nullptr;
    }
    m_import->setEnabled(ok);
    if (!ok) {
        m_found->setText(LangQText(kTxtFileProblem));
        return false;
    }
    m_exportFolder = std::filesystem::absolute(path).parent_path().string() + "/";
    m_archive = std::filesystem::path(path).filename().string();
    m_found->setText(QString::fromStdString(SafeFormat(LangText(4032), {m_imported->GetFullName()})));
    // Proposes the target whose line equals the imported name exactly. Without a match, or with
    // the combo locked, the choice stays as it was. Setting the index by code does not change the
    // store's selected user.
    const int at = m_toUser->findText(QString::fromStdString(m_imported->GetLastFirstName()));
    if (at >= 0 && m_toUser->isEnabled())
        m_toUser->setCurrentIndex(at);
    return true;
}

void tExportImport::ImportClick()
{
    tUserInfo* target = SelectedUser();
    // Checked here too, because the method is public and can be called without the button.
    if (!m_imported || target == nullptr) {
        (void)DialogHelpers::ShowAppMessageBox(LangText(4026), "", 0);
        return;
    }
    SetBusy(true);
    const tImportResult r = ImportIntoUser(m_data, *m_imported, *target);
    // An archive with nothing new counts as success and gets the same message as a merge; for
    // other results no message is shown here.
    if (r == tImportResult::Merged || r == tImportResult::NothingNew)
        DialogHelpers::ShowInfoMessage(LangText(4029), "");
    SetBusy(false);
}

// Accepts a drag only if its first entry is a local file; otherwise it stays unaccepted and no
// drop follows. The coloured label shows that the file can be dropped.
void tExportImport::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.front().isLocalFile()) {
        m_dropHighlight = true;
        m_found->setStyleSheet("background: #dde8ff");
        event->acceptProposedAction();
    }
}

void tExportImport::dragLeaveEvent(QDragLeaveEvent*)
{
    m_dropHighlight = false;
    m_found->setStyleSheet("");
}

void tExportImport::dropEvent(QDropEvent* event)
{
    // Qt sends no leave event after a drop, so the highlight has to be cleared here as well.
    m_dropHighlight = false;
    m_found->setStyleSheet("");
    // Only the first file is opened; further ones in the same drop are ignored.
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile())
        return;
    event->acceptProposedAction();
    (void)OpenImportFile(urls.front().toLocalFile().toStdString());
}

}  // namespace ExpImp
