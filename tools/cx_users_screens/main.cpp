// cx_users_screens --out DIR: renders the login dialog, the user editor, the
// results grid, the delete-results dialog and the report dialog offscreen
// into PNG files, with the English texts, over a scratch data folder of
// made-up users; the PDF report is written too and its first page turned
// into a PNG with pdftoppm (poppler-utils) when that is installed.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QTabWidget>
#include <QWidget>

#include "core/classes.h"
#include "core/commonoptions.h"
#include "core/datafolder.h"
#include "core/globaltexts.h"
#include "core/passwords.h"
#include "core/results.h"
#include "core/resultfilters.h"
#include "core/userlists.h"
#include "core/userstore.h"
#include "music/tonedata.h"
#include "platform/langtexts.h"
#include "users/ui/classadmin.h"
#include "users/ui/deletedialog.h"
#include "users/ui/exportimport.h"
#include "users/ui/studentoverview.h"
#include "users/ui/logindialog.h"
#include "users/ui/reports.h"
#include "users/ui/resultsgrid.h"
#include "users/ui/usereditor.h"

namespace {

// Stands in for the services the user store calls. Ids run upwards from 2, so each added user gets
// its own; deletions report success without touching anything.
class Services : public IUserStoreServices {
public:
    std::int32_t NextUserId() override { return m_next++; }
    bool DeleteUserSettings(std::int32_t) override { return true; }
    bool DeleteResultFile(std::int32_t) override { return true; }
    bool HasResultsSinceSync(tUserInfo&) override { return false; }

private:
    std::int32_t m_next = 2;
};

// The English table: id, format, text, where.
void LoadEnglish()
{
    std::ifstream in(CX_ENGLISH_TABLE);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string id, format, text;
        // A row needs id, format and text to be used; whatever follows the third tab is not read.
        if (!std::getline(fields, id, '\t') || !std::getline(fields, format, '\t') || !std::getline(fields, text, '\t'))
            continue;
        // stoi throws on an id that is not a number or is out of range; catching it here drops
        // that one row and lets the loading go on.
        try {
            SetLangText(std::stoi(id), text);
        } catch (...) {
        }
    }
    // The exercise names, as the language loader takes them from the exercise actions.
    constexpr int kExerciseNameIds[14] = {200, 400, 600, 800, 1000, 1200, 1400, 1600, 1800, 2000, 1100, 450, 1830, 1840};
    // The names count from 1 and the ids from 0: exercise 1 takes text 200, exercise 11 text 1100
    // and exercise 12 text 450. The table must be loaded before this.
    for (int e = 1; e <= 14; ++e)
        GlobalTexts::Tables().ExerciseNames[static_cast<std::size_t>(e)] = LangText(kExerciseNameIds[e - 1]);
    GlobalTexts::Tables().ExerciseNames[0] = LangText(6010);
}

// Hides the widget after the grab, so the same one can be changed and shown afresh for the next
// picture. A failed write is reported and returned, not thrown.
bool Save(QWidget& widget, const std::string& out, const char* name)
{
    widget.show();
    QApplication::processEvents();
    const bool ok = widget.grab().save(QString::fromStdString(out + "/" + name));
    widget.hide();
    if (!ok)
        std::fprintf(stderr, "cannot write %s\n", name);
    return ok;
}

tUserInfo* Add(tUserFileList& store, const std::string& name, const std::string& first, const std::string& last,
               std::uint8_t level)
{
    auto user = tUserInfo::CreateWithDetails(true);
    user->username = name;
    user->firstname = first;
    user->lastname = last;
    user->email = first + "@school.example";
    user->access = level;
    // The store takes ownership and user is null from here on; the pointer returned to the caller
    // is valid only as long as the store keeps the user.
    tUserInfo* listed = store.AddUser(std::move(user));
    (void)listed->Save();
    return listed;
}

// Appends four results to what the user already has, so repeated calls pile up: forty calls give
// 160 results.
void AddResults(const tUserInfo& user)
{
    struct Row {
        int exercise;
        double start;
        int score, asked;
        const char* lesson;
    };
    // The start times fall within the three days before 46004, the value the screens below set as
    // today, so the rows stay recent whenever the tool runs.
    const Row rows[] = {
        {2, 46001.40, 17, 20, "Thirds and sixths"},
        {2, 46002.55, 9, 20, "Fourths and fifths"},
        {2, 46003.62, 12, 20, "All intervals within the octave"},
        {1, 46003.70, 14, 16, "Triads"},
    };
    for (const Row& r : rows) {
        tResultInfo result;
        DataAxs::SetResultUserId(result.Header, user.userID);
        result.Header.ExerciseType = static_cast<std::uint8_t>(r.exercise);
        result.Header.StartTime = r.start;
        result.Header.TrainingTime = 0.004;
        result.Header.AnswerTime = 0.0012;
        result.Header.Score = static_cast<std::uint16_t>(r.score);
        result.Header.Asked = static_cast<std::uint16_t>(r.asked);
        result.Header.UpgradeLevel = 80;
        result.Header.DowngradeLevel = 50;
        result.Header.ItemCounts[2] = {5, 6};
        result.Header.ItemCounts[6] = {2, 5};
        DataAxs::SetResultLessonTitle(result.Header, r.lesson);
        (void)tResultFileList::AppendToFile(result);
    }
}

// Gives the delete dialog an overview with fixed answers: the forms exist, the list is visible and
// row 1 alone is selected. DeleteResultsBefore refuses, so no results are lost.
class Overview : public DelResult::IDeleteHost {
public:
    tUserFilteredList list;
    bool TeacherFormsCreated() const override { return true; }
    bool OverviewVisible() const override { return true; }
    int OverviewListedRows() const override { return list.Count(); }
    int SelectionTop() const override { return 1; }
    int SelectionBottom() const override { return 1; }
    tUserFilteredList* UserFilteredList() override { return &list; }
    std::string DeleteActionCaption() const override { return "Delete results"; }
    std::string AllUsersCaption() const override { return "All users"; }
    bool DeleteResultsBefore(const std::vector<std::string>&, bool, double) override { return false; }
};

}  // namespace

int main(int argc, char** argv)
{
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The increment also steps over the folder name, so it is not examined as an option
        // itself.
        if (arg == "--out" && i + 1 < argc)
            out = argv[++i];
    }
    // There is no default folder: without --out nothing is rendered and the exit code is 2, apart
    // from the 1 used for failures.
    if (out.empty()) {
        std::fprintf(stderr, "usage: cx_users_screens --out DIR\n");
        return 2;
    }
    // Has to happen before QApplication is built, which picks its platform then.
    if (!std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!QDir().mkpath(QString::fromStdString(out))) {
        std::fprintf(stderr, "cannot create %s\n", out.c_str());
        return 1;
    }
    LoadEnglish();
    tToneDataV6 tones;
    SetToneData(&tones);

    // The process id in the name keeps runs at the same time out of each other's data.
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("cx_users_screens." + std::to_string(getpid()));
    std::filesystem::create_directories(root / "Data" / "Users");
    std::filesystem::create_directories(root / "Data" / "Results");
    // Starts from the current folders and redirects three of them into the scratch folder; the
    // other entries keep their values.
    DataAxs::tFolders folders = DataAxs::Folders();
    folders.SharedDataDir = root.string() + "/";
    folders.CloudCacheDir = root.string() + "/Cloud/";
    folders.CommonDir = root.string() + "/Common/";
    bool ok = true;
    {
        // Declared first in the block and so destroyed last: the redirected folders stay in force
        // until the store and the class list are gone.
        DataAxs::ScopedFolders scoped(folders);
        Passwords::ScopedIterations fast(20);
        Services services;
        tUserFileListV61 store(root.string() + "/Data/");
        // Set before the first Add below, so the store has its services when users come in. The
        // services object is declared earlier and outlives the store.
        store.Services = &services;
        // Global pointers to locals, here and for the class list; both are cleared at the end of
        // the block, before the objects die.
        SetUserFileList(&store);
        tClassList classes(root.string() + "/Data/");
        SetClassList(&classes);

        tUserInfo* teacher = Add(store, "MILLER", "Maria", "Miller", 2);
        tUserInfo* anna = Add(store, "ANNA", "Anna", "Lee", 1);
        // Add has already saved Anna without a password, hence the second save after it is set.
        anna->SetPassword("pw");
        (void)anna->Save();
        tUserInfo* ben = Add(store, "BEN", "Ben", "Okafor", 1);
        AddResults(*anna);

        // Resets all shared settings to their defaults, so the pictures do not depend on earlier
        // values.
        CommonSettingsRec = {};
        CommonSettingsRec.AllowNewUsers = 1;
        {
            Login::tUserLoginDialog login;
            store.SetCurrentUser(anna);
            ok = Save(login, out, "login_local.png") && ok;
            // The dialog is hidden at this point; the next Save shows it again under the changed
            // settings and without a current user.
            CommonSettingsRec.AuthenticationKind = 2;
            DataAxs::SetDefaultCloudAccount(CommonSettingsRec, "school");
            store.SetCurrentUser(nullptr);
            ok = Save(login, out, "login_cloud.png") && ok;
            // Puts the defaults back, so that the cloud login does not carry over into the
            // following screens.
            CommonSettingsRec = {};
        }
        {
            store.SetCurrentUser(teacher);
            teacher->ProfileKind = 1;
            UserEditor::tAddUserForm editor(nullptr);
            editor.PrepareEdit(*anna, false);
            // The later page changes use this pointer unchecked, so the name must match the tab
            // widget's object name.
            auto* pages = editor.findChild<QTabWidget*>("PageControl1");
            ok = Save(editor, out, "usereditor_user.png") && ok;
            pages->setCurrentIndex(1);
            ok = Save(editor, out, "usereditor_login.png") && ok;
            pages->setCurrentIndex(2);
            ok = Save(editor, out, "usereditor_cloud.png") && ok;
            pages->setCurrentIndex(3);
            ok = Save(editor, out, "usereditor_access.png") && ok;
            // A new account made at login has nobody logged in yet, so the teacher is removed
            // first.
            store.SetCurrentUser(nullptr);
            editor.PrepareNew(1, true);
            ok = Save(editor, out, "usereditor_new_at_login.png") && ok;
        }
        {
            store.SetCurrentUser(teacher);
            // Fixes today for this block, so the period filter treats the fixture dates the same
            // on any day the tool runs.
            DataAxs::ScopedResultFilterToday today(46004.0);
            ResultFilter().SetPeriod(5);
            // The columns are shared by all grids: the flag is set before the grid is built and
            // stays on for later ones.
            UserRslt::ResultColumns()[UserRslt::kDetailsEntry].visible = true;
            UserRslt::tUserResult grid;
            grid.resize(1500, 220);
            grid.RefreshResults(anna, teacher, 2);
            ok = Save(grid, out, "results.png") && ok;
        }
        {
            Overview overview;
            overview.list.Add("Lee, Anna", anna);
            overview.list.Add("Okafor, Ben", ben);
            // Keeps using the host, which is therefore declared before it and destroyed after it.
            DelResult::tDeleteDialogForm dialog(overview);
            dialog.Prepare(anna, nullptr, true);
            ok = Save(dialog, out, "delete_overview.png") && ok;
            dialog.Prepare(teacher, nullptr, false);
            ok = Save(dialog, out, "delete_main.png") && ok;
        }
        {
            store.SetCurrentUser(teacher);
            tClassInfo choir;
            choir.SetName("Choir");
            choir.SetIds(4, 0);
            (void)classes.SaveClassRecord(choir);
            tClassInfo strings;
            strings.SetName("Strings");
            strings.SetIds(5, 0);
            (void)classes.SaveClassRecord(strings);
            // Id 4 ties Anna to the class Choir; Strings has no student in this fixture.
            anna->LocalClasses.Add(4);
            (void)anna->Save();
            ClassAdmin::tClassMaintenanceForm admin(classes, [](std::string&) { return false; });
            admin.show();
            admin.Start();
            ok = Save(admin, out, "classadmin_local.png") && ok;
            (void)classes.LoadFromFile();
            ClassAdmin::tStudentsinClass students;
            // The 0 is a position in the reloaded list, not a class id.
            students.Prepare(*classes.GetClass(0));
            ok = Save(students, out, "students_in_class.png") && ok;
        }
        {
            store.SetCurrentUser(teacher);
            ExpImp::tExportImport dialog;
            dialog.Prepare(true, false);
            ok = Save(dialog, out, "export.png") && ok;
            std::uint8_t parts = 0;
            // The export goes into the scratch folder and is read back by the import page, which
            // thus has a real archive to show.
            const std::string archive = root.string() + "/Anna Lee.cxz";
            (void)ExpImp::ExportUser(*anna, true, archive, parts);
            dialog.Prepare(false, false);
            (void)dialog.OpenImportFile(archive);
            ok = Save(dialog, out, "import.png") && ok;
        }
        {
            DataAxs::ScopedResultFilterToday today(46004.0);
            ResultFilter().SetPeriod(5);
            store.SetCurrentUser(teacher);
            UserListCommon::tUserListParentForm overview;
            overview.resize(1100, 600);
            overview.show();
            overview.PrepareOverview(1, 2, false);
            ok = Save(overview, out, "overview_mode1.png") && ok;
            overview.PrepareOverview(1, 2, true);
            overview.Controller().Selected = anna;
            overview.SetSplitterPercent(45);
            // Save hid the window, so it is shown again. The second, identical PrepareOverview
            // call follows once the selected user and splitter position are in place.
            overview.show();
            overview.PrepareOverview(1, 2, true);
            ok = Save(overview, out, "overview_mode2.png") && ok;
            overview.PrepareOverview(3, 0, false);
            ok = Save(overview, out, "overview_mode3.png") && ok;
            // This view shows the current user's own results, so the student has to be current
            // instead of the teacher.
            store.SetCurrentUser(anna);
            overview.PrepareUserResults(2);
            ok = Save(overview, out, "overview_mode0.png") && ok;
        }
        {
            store.SetCurrentUser(teacher);
            // Ben had no results until now; the loop gives the report 160 rows to print.
            for (int i = 0; i < 40; ++i)
                AddResults(*ben);
            std::string pdf;
            // Catches the path of the finished PDF instead of opening a viewer, and reports it as
            // shown so that the caller carries on.
            Report::tReports::OpenPdf() = [&pdf](const std::string& path, std::function<void(bool)> shown) {
                pdf = path;
                shown(true);
            };
            // Takes the place of showing the dialog to a user. The same runner serves the next two
            // reports, and ExportMode tells it which kind it has been given.
            Report::DialogRunner() = [&](Report::tReports& dialog) {
                dialog.Binding().SelectUsersChange(1);
                dialog.Binding().PeriodChange(5);
                if (dialog.ExportMode()) {
                    ok = Save(dialog, out, "report_export.png") && ok;
                    return;
                }
                ok = Save(dialog, out, "report_print.png") && ok;
                // Ticked after the picture and before printing, so it affects the PDF but not
                // report_print.png.
                dialog.findChild<QCheckBox*>("CheckBoxLines")->setChecked(true);
                ok = dialog.PrintClick() && ok;
            };
            Report::ShowPrintReport(nullptr, 0, true, 0, teacher->userID, -1, app.font());
            Report::ShowUserExerciseReport(0, true, 0, teacher->userID, -1, app.font());
            store.SetCurrentUser(anna);
            // Replaces the runner for the student's report, which is only pictured and not
            // printed, so pdf keeps the teacher's file.
            Report::DialogRunner() = [&](Report::tReports& dialog) {
                ok = Save(dialog, out, "report_student.png") && ok;
            };
            Report::ShowPrintReport(nullptr, 2, false, 3, anna->userID, -1, app.font());
            if (!pdf.empty()) {
                // Without overwrite_existing, copy_file would throw when a report from an earlier
                // run is there.
                std::filesystem::copy_file(pdf, out + "/report.pdf", std::filesystem::copy_options::overwrite_existing);
                if (std::filesystem::exists("/usr/bin/pdftoppm")) {
                    // Page 1 as report_page1.png, 100 dpi.
                    const pid_t child = fork();
                    // In the child, execl returns only on failure. _exit then ends the copy at
                    // once, without running the exit handlers and cleanup it shares with the
                    // parent.
                    if (child == 0) {
                        const std::string prefix = out + "/report_page1";
                        execl("/usr/bin/pdftoppm", "pdftoppm", "-png", "-r", "100", "-f", "1", "-l", "1",
                              "-singlefile", pdf.c_str(), prefix.c_str(), static_cast<char*>(nullptr));
                        _exit(127);
                    }
                    int status = 0;
                    // A failed fork gives -1, so waitpid is not called. A signal or a nonzero
                    // exit, including the child's own 127, makes the whole run fail.
                    ok = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                         WEXITSTATUS(status) == 0 && ok;
                }
            }
            // The hook refers to the local pdf and must not outlive it.
            Report::tReports::OpenPdf() = nullptr;
        }
        SetClassList(nullptr);
        SetUserFileList(nullptr);
    }
    SetToneData(nullptr);
    std::error_code ignored;
    // Runs after the block, when the store and class list are gone. With the error code, a folder
    // that cannot be removed neither throws nor changes the exit status.
    std::filesystem::remove_all(root, ignored);
    return ok ? 0 : 1;
}
