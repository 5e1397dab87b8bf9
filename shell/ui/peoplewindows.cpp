/*
 * Opens the windows about people and their results: user results, overview, class administration,
 * import and export, reports, deletion and course mail. The functions at the end build a form or a
 * small host object on the stack and run it under the active window. Several first save what was
 * answered and pause the exercise, and let it run on afterwards. Hosts and hooks pass requests on
 * to the kernel, the user store, the class list and the cloud synchronizer, globals that can be
 * null. The main window and the editor preparer are set from outside and kept in function-local
 * statics.
 */
#include "shell/ui/peoplewindows.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "core/classes.h"
#include "core/programsettings.h"
#include "core/datafolder.h"
#include "core/dialoghelpers.h"
#include "core/mailcomposer.h"
#include "core/regaccess.h"
#include "core/userlists.h"
#include "core/users.h"
#include "core/userstore.h"
#include "exercises/kernel.h"
#include "exercises/programsettings_apply.h"
#include "platform/langtexts.h"
#include "setup/filechooser.h"
#include "shell/menucommands.h"
#include "users/cloudsync.h"
#include "users/deleteresults.h"
#include "users/exportimport.h"
#include "users/queuedcloudupdate.h"
#include "users/ui/classadmin.h"
#include "users/ui/deletedialog.h"
#include "users/ui/exportimport.h"
#include "users/ui/reports.h"
#include "users/ui/studentoverview.h"
#include "users/ui/usereditor.h"

namespace PeopleWindows {

namespace {

// The kTxt values are ids for LangText; the question and warning values go to ShowAppMessageBox as
// its last argument.
constexpr int kTxtSaveResults = 5008;
constexpr int kTxtSaveChanges = 98;
constexpr int kTxtOnline = 7072;
constexpr int kTxtAllUsers = 6304;
constexpr int kQuestionYesNoCancel = 35;
constexpr int kWarningYesNo = 52;
constexpr int kReportGroup = 3;

// The QPointer turns null by itself when the main window is destroyed, so later calls find no
// parent instead of a dangling pointer.
QPointer<QWidget>& Parent()
{
    static QPointer<QWidget> parent;
    return parent;
}

// The active window comes first, so that a window opened from another one, such as class
// administration from the overview, belongs to that one and not to the main window. The result is
// null when no window is active and no parent is set.
QWidget* Owner()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return Parent();
}

// Null without a store as well as without a current user; the report functions turn that into user
// id -1.
tUserInfo* CurrentUser()
{
    tUserFileList* store = UserFileList();
    return store != nullptr ? store->CurrentUser() : nullptr;
}

// Tests the pointer before the state, so code behind a true result may dereference
// CloudSynchronizer directly.
bool CloudActive() { return CloudSynchronizer != nullptr && CloudSynchronizer->IsActive(); }

// What was answered so far is part of what the windows show.
void SaveAnswered()
{
    std::uint16_t found = 0;
    if (TalKernel != nullptr && TalKernel->FindExercisesWithResults(MenuCommands::kAllExercises, found))
        TalKernel->SaveExerciseResults(found, TalKernel->CourseMode, true);
}

void Pause(bool pause)
{
    if (TalKernel != nullptr)
        TalKernel->PauseExercise(pause);
}

// Empty until SetUserEditorPreparer is called, hence the test before each use.
std::function<void(UserEditor::tAddUserForm&)>& EditorPreparer()
{
    static std::function<void(UserEditor::tAddUserForm&)> prepare;
    return prepare;
}

// Has to run before the form is shown. The cloud hooks test CloudActive when they are called, not
// here, so a synchronizer that starts or stops while the window is open is respected.
void InstallCloudHooks(UserListCommon::tUserListParentForm& form)
{
    form.OnChooseCourse = [](std::string& path) { return FileChList::ChooseCourseForAssignment(path); };
    form.OnDeleteResultsBefore = [](const std::vector<std::string>& names, bool includeAssigned, double to) {
        return CloudActive() && CloudSynchronizer->DeleteResultsBefore(names, includeAssigned, to);
    };
    form.IsKnownLanguage = [] {
        return KernelSettings::IsKnownLanguage(ProgramSettingsRec.Text(kPsLanguageName, kPsLanguageNameHigh));
    };
    // The preparer is looked up at call time, so one set after the hooks were installed still
    // takes effect.
    form.OnPrepareEditor = [](UserEditor::tAddUserForm& editor) {
        if (EditorPreparer())
            EditorPreparer()(editor);
    };
    form.OnRequestUserList = [](bool fullReload) {
        if (!CloudActive())
            return;
        if (fullReload)
            CloudSynchronizer->RefreshUserList();
        else
            (void)CloudSynchronizer->RequestUserList();
    };
    form.OnSyncResults = [](const std::vector<std::string>& names) {
        if (CloudActive())
            CloudSynchronizer->SyncResultsOfUsers(names);
    };
    // Class administration runs on top of the calling form; it neither pauses nor resumes, so the
    // caller's pause stays in force.
    form.OnClassAdmin = [] { ShowClassAdministration(); };
}

// Answers for the export command in MenuCommands: the sequence is decided there, while this class
// reaches the kernel, the dialogs and the stored folder.
class tExportHost final : public MenuCommands::IExportHost {
public:
    bool CourseMode() const override { return TalKernel != nullptr && TalKernel->CourseMode; }
    std::uint16_t UnsavedExercises(std::uint16_t mask) const override
    {
        std::uint16_t found = 0;
        return TalKernel != nullptr && TalKernel->FindExercisesWithResults(mask, found) ? found : 0;
    }
    ActionHandlers::tReply AskSaveResults() override
    {
        // Whatever is neither yes nor no counts as cancel, so an unexpected answer is not taken
        // for a refusal to save.
        switch (DialogHelpers::ShowAppMessageBox(LangText(kTxtSaveResults), LangText(kTxtSaveChanges),
                                                 kQuestionYesNoCancel)) {
        case DialogHelpers::idYes: return ActionHandlers::tReply::Yes;
        case DialogHelpers::idNo: return ActionHandlers::tReply::No;
        default: return ActionHandlers::tReply::Cancel;
        }
    }
    void SaveResults(std::uint16_t exercises, bool course) override
    {
        if (TalKernel != nullptr)
            TalKernel->SaveExerciseResults(exercises, course, false);
    }
    void ResetAllExercises() override
    {
        if (TalKernel == nullptr)
            return;
        // The counters go, so that no result is asked about or saved twice;
        // a reset exercise has no setup until one is applied again, as after
        // loading a setup.
        TalKernel->ExerciseList().ResetAllExercises(true);
        // Without a current exercise there is nothing to set up again. Otherwise the setup comes
        // from the lesson in course mode and from the stored setup outside it.
        if (TalKernel->CurrentExercise() == nullptr)
            return;
        if (TalKernel->CourseMode)
            TalKernel->ApplyTutorLesson();
        else
            TalKernel->ApplyStoredSetup();
    }
    void PauseExercise(bool pause) override { Pause(pause); }
    void ShowExportDialog(bool toMail) override
    {
        // The first argument selects export; ShowImport passes false there.
        ExpImp::tExportImport dialog(Owner());
        dialog.ShowDialog(true, toMail);
    }
    void ExportByMail() override
    {
        // The dialog object is used without being shown. The true flag selects mail, and folder
        // and name stay empty; ExportToFile passes false and fills both.
        ExpImp::tExportImport dialog(Owner());
        std::uint8_t parts = 0;
        (void)dialog.ExportUser(CurrentUser(), parts, {}, true, {});
    }
    std::string ExportFolder() override
    {
        std::string folder;
        if (tOSregAccess* reg = OSregAccess())
            reg->GetExportPath(folder);
        return folder;
    }
    std::string DefaultExportName() override
    {
        const tUserInfo* user = CurrentUser();
        return user != nullptr ? ExpImp::DefaultExportName(*user) : std::string("Export.cxz");
    }
    std::string ChooseExportFile(const std::string& proposed) override
    {
        // The part before the last slash becomes the start folder: "/home/a/Export.cxz" gives
        // "/home/a", while a bare "Export.cxz" gives an empty folder. The dialog changes path in
        // place, and an empty return tells the caller that nothing was chosen.
        std::string path = proposed;
        const std::size_t slash = proposed.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : proposed.substr(0, slash);
        return DialogHelpers::ExecuteFileDialog(true, path, folder, MenuCommands::kExportFilter,
                                                LangText(MenuCommands::kTxtExportTitle))
                   ? path
                   : std::string();
    }
    void ExportToFile(const std::string& folder, const std::string& name) override
    {
        ExpImp::tExportImport dialog(Owner());
        std::uint8_t parts = 0;
        (void)dialog.ExportUser(CurrentUser(), parts, folder, false, name);
    }
    void SetExportFolder(const std::string& folder) override
    {
        if (tOSregAccess* reg = OSregAccess())
            reg->SetExportPath(folder);
    }
};

// Keeps state between calls: FindCourseUse collects the classes and users of a course, and
// ReleaseClasses and ReleaseUsers work on those lists and ignore their own argument. FindCourseUse
// must therefore run first, for the same course. CloudSyncActive must have returned true before
// the methods that use CloudSynchronizer without a test of their own.
class tCloudCourseHost final : public MenuCommands::ICloudCourseHost {
public:
    bool CloudSyncActive() const override
    {
        const tUserFileList* store = UserFileList();
        return store != nullptr && store->IsCloudSyncActive() && CloudSynchronizer != nullptr;
    }
    bool ChooseCloudCourse(std::string& name) override { return FileChList::ChooseCloudCourse(name); }
    void RequestUserList() override { (void)CloudSynchronizer->RequestUserList(); }
    MenuCommands::tCourseUse FindCourseUse(const std::string& path) override
    {
        MenuCommands::tCourseUse use;
        if (const tClassList* classes = ClassList()) {
            m_classIds = classes->GetClassIDsForCourse(path);
            use.classes = static_cast<int>(m_classIds.size());
            if (use.classes > 0)
                use.classNames = classes->JoinClassNames(m_classIds);
        }
        // Cleared first, so users found for an earlier path do not stay in the list that
        // ReleaseUsers changes.
        m_users.Clear();
        if (const tUserFileList* store = UserFileList())
            store->GetUsersWithQueuedCourse(m_users, path);
        use.users = m_users.Count();
        if (use.users > 0)
            m_users.JoinFullNames(0, -1, use.userNames);
        return use;
    }
    bool ConfirmDelete(const std::string& question) override
    {
        return DialogHelpers::ShowAppMessageBox(LangText(kTxtOnline), question, "", kWarningYesNo) ==
               DialogHelpers::idYes;
    }
    void ReleaseClasses(const std::string&) override
    {
        tClassList* classes = ClassList();
        if (classes == nullptr)
            return;
        tXMLclassList edits;
        for (const std::int32_t id : m_classIds) {
            // Looked up again by id, since only ids were kept. A class that no longer exists, or
            // whose course path cannot be set, is neither saved nor reported to the service.
            tClassInfo* info = classes->FindByID(id);
            if (info == nullptr || !info->SetCoursePath(""))
                continue;
            (void)classes->SaveClassRecord(*info);
            edits.push_back({info->GetName(), info->GetID(), ""});
        }
        // Sent once after the loop, so that one message carries the edits of all released classes.
        CloudSynchronizer->SendClassEdits(edits);
    }
    void ReleaseUsers(const std::string&) override
    {
        // The local records lose the course before the queue is filled from the same list. The
        // section flags limit the update to the timestamp and the teacher data.
        m_users.AssignQueuedCourse("", 0, -1);
        tQueuedCloudUserUpdate queue(kSectionTimestamp | kSectionTeacherData);
        queue.SetCredentials(CurrentUser());
        queue.AddUsersOfList(m_users, 0, -1);
        // Failed uploads: the local copies follow the service again.
        if (!queue.RunUploads())
            (void)queue.RunDownloads();
    }
    void DeleteCourse(const std::string& name) override { (void)CloudSynchronizer->DeleteCloudCourse(name); }

private:
    tClassIDArrayD m_classIds;
    tUserFilteredList m_users;
};

// The main window's delete dialog: the logged-in user only, no overview behind it.
class tOwnResultsDeleteHost final : public DelResult::IDeleteHost {
public:
    bool TeacherFormsCreated() const override { return TalKernel != nullptr && TalKernel->TeacherFormsCreated; }
    bool OverviewVisible() const override { return false; }
    // One listed row, selected from 1 to 1, stands for the single user; the list itself is null
    // because no overview exists.
    int OverviewListedRows() const override { return 1; }
    int SelectionTop() const override { return 1; }
    int SelectionBottom() const override { return 1; }
    tUserFilteredList* UserFilteredList() override { return nullptr; }
    std::string DeleteActionCaption() const override
    {
        // Takes the caption from the main window's action, so both read the same. The shortcut
        // marks are removed: "&Delete" becomes "Delete". Without a parent or such an action the
        // caption is empty.
        if (Parent() != nullptr)
            if (auto* action = Parent()->findChild<QAction*>("Action_DeleteSelfResults"))
                return action->text().remove('&').toStdString();
        return {};
    }
    std::string AllUsersCaption() const override { return LangText(kTxtAllUsers); }
    bool DeleteResultsBefore(const std::vector<std::string>& names, bool includeAssigned, double localTimeTo) override
    {
        return CloudActive() && CloudSynchronizer->DeleteResultsBefore(names, includeAssigned, localTimeTo);
    }
};

}  // namespace

// Needed early: the parent is the fallback owner, the source of the font and the place where the
// delete caption is found.
void SetParent(QWidget* parent) { Parent() = parent; }

void SetUserEditorPreparer(std::function<void(UserEditor::tAddUserForm& editor)> prepare)
{
    EditorPreparer() = std::move(prepare);
}

void ShowUserResults(int exercise)
{
    // Saved before the form is built, so that its figures include the current answers. The inner
    // block destroys the form before the exercise resumes.
    SaveAnswered();
    Pause(true);
    {
        UserListCommon::tUserListParentForm form(Owner());
        InstallCloudHooks(form);
        form.ShowUserResults(exercise);
    }
    Pause(false);
}

void ShowOverview(int mode, int exercise)
{
    // Unlike ShowUserResults, this saves only while an exercise is current.
    if (TalKernel != nullptr && TalKernel->CurrentExercise() != nullptr)
        SaveAnswered();
    Pause(true);
    {
        UserListCommon::tUserListParentForm form(Owner());
        InstallCloudHooks(form);
        form.ShowOverview(mode, exercise);
    }
    Pause(false);
}

void ShowClassAdministration()
{
    tClassList* classes = ClassList();
    if (classes == nullptr)
        return;
    ClassAdmin::tClassMaintenanceForm form(
        *classes, [](std::string& path) { return FileChList::ChooseCourseForAssignment(path); }, Owner());
    // Decided once at opening: without active synchronization the form gets no request function at
    // all.
    if (CloudActive())
        form.RequestUserList = [] { (void)CloudSynchronizer->RequestUserList(); };
    // The display settings' font, as the main window shows it.
    form.ApplyFonts(Parent() ? Parent()->font() : QApplication::font());
    // Modal: the listing starts from the form's own show.
    form.exec();
}

void ShowImport()
{
    // A course lesson gives way first: its results are saved on the way home.
    if (TalKernel != nullptr && TalKernel->CourseMode && TalKernel->CurrentExercise() != nullptr)
        TalKernel->SelectExercise(0, true, false);
    // Created only after the lesson has been left, so the import does not run beside an open
    // course exercise.
    ExpImp::tExportImport dialog(Owner());
    dialog.ShowDialog(false, false);
}

void ExportCurrentUser(int tag)
{
    tExportHost host;
    MenuCommands::ExportCurrentUser(host, tag);
}

void ShowPrintReport(int exercise)
{
    const tUserInfo* user = CurrentUser();
    Pause(true);
    Report::ShowPrintReport(Owner(), exercise, TalKernel != nullptr && TalKernel->TeacherRights, kReportGroup,
                            user != nullptr ? user->userID : -1, -1, Parent() ? Parent()->font() : QApplication::font());
    Pause(false);
}

void ShowExerciseReport(int exercise)
{
    // Neither pauses the exercise nor passes an owner window, unlike ShowPrintReport.
    const tUserInfo* user = CurrentUser();
    Report::ShowUserExerciseReport(exercise, TalKernel != nullptr && TalKernel->TeacherRights, 0,
                                   user != nullptr ? user->userID : -1, -1,
                                   Parent() ? Parent()->font() : QApplication::font());
}

void DeleteOwnResults()
{
    // The host is a local object, so the dialog must be done with it when the call returns.
    tOwnResultsDeleteHost host;
    (void)DelResult::ShowDeleteResultsDialog(host, CurrentUser(), nullptr, false);
}

void MailCourse()
{
    std::string path;
    if (!FileChList::ChooseCourseToOpen(path))
        return;
    // Macros in the chosen path are expanded because the attachment needs a real file path. The
    // callback captures nothing, so it may run after this function has returned; only status -1
    // shows a message.
    MailComposer::ComposeMailMessage("Cantorix", "", DataAxs::ExpandPathMacros(path), "", "", [](int status) {
        if (status == -1)
            DialogHelpers::ShowInfoMessage(LangText(ExpImp::kTxtMailFailed), "");
    });
}

void DeleteCloudCourse()
{
    // A new host for each command, so no classes or users remembered from an earlier deletion are
    // carried over.
    tCloudCourseHost host;
    MenuCommands::DeleteCloudCourse(host);
}

}  // namespace PeopleWindows
