// What a teacher and a student meet in the running program: classes,
// assigned courses, reports, rights and course files.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/classes.h"
#include "core/commonoptions.h"
#include "core/datelocale.h"
#include "core/languages.h"
#include "core/results.h"
#include "core/datafolder.h"
#include "music/tonedata.h"
#include "courses/lessongroups.h"
#include "courses/tutor.h"
#include "courses/tutorlesson.h"
#include "exercises/kernel.h"
#include "exercises/tonesid.h"
#include "instruments/ui/checkradio.h"
#include "platform/format.h"
#include "platform/langtexts.h"
#include "platform/shellcmd.h"
#include "core/base64.h"
#include "users/webprotocol.h"
#include "users/tests/fakecloud.h"
#include "users/ui/resultsgrid.h"
#include "users/tests/fakecloudstate.h"
#include "core/users.h"
#include "core/userstore.h"
#include "platform/tests/temp_folder.h"
#include "shell/ui/tests/program_script.h"

namespace {

using namespace ProgramScript;

// One constant ties the tests together: WriteOwnCourse stores it as the course title, and the
// tests later look for it in the file chooser's rows, the home screen captions, the CSV's Course
// column and the PDF text.
constexpr const char* kOwnCourseTitle = "Triads for the choir";

// A course of the teacher's own in the Common folder: one chord lesson.
void WriteOwnCourse(const std::string& path)
{
    tFileTutor course;
    course.Header.Title = kOwnCourseTitle;
    course.Header.Author = "Teacher";
    course.SetGrouping(1);
    // The course has a single group holding a single lesson, which is why the PDF report is later
    // expected to call it "lesson 1".
    tLessonGroup& group = course.GetGroupList(1).Add(std::make_unique<tLessonGroup>("Triads", 0, 1));
    auto lesson = std::make_unique<tTutorLesson>(1, 0);
    // This name is matched literally later on: in quotes in the status strip, in the CSV's
    // LessonName column and after "lesson 1: " in the PDF.
    lesson->Name = "Major and minor";
    lesson->PassScore = 80;
    // The tests answer three questions at most, so a run leaves the lesson before this count is
    // reached.
    lesson->RequiredCount = 10;
    (void)group.AddLesson(std::move(lesson));
    tToneDataV6 definitions;
    // A failed save is recorded as a test failure but does not stop the caller, so the steps that
    // look for the course would then fail as well.
    EXPECT_TRUE(course.SaveToFile(path, definitions));
}

// A teacher, the student Anna and the teacher's own course.
void PrepareTeacherAndStudent(const std::string& shared)
{
    // The folder is asked for inside the callback, so the path belongs to the data folder in use
    // while PrepareTeacher runs. The file name matters too: an assignment is later expected to be
    // stored as "$$COMMON$$/Own.tut".
    PrepareTeacher(shared, true, [](tUserFileList&, tUserInfo*) { WriteOwnCourse(DataAxs::Folders().CommonDir + "Own.tut"); });
}

// Counts the classes twice, in the window's list right after the click and in the program's class
// list once the window is closed, so a class that was only displayed and not kept would be
// noticed.
TEST(TeacherRoad, AClassIsMadeInClassAdministrationAndKept)
{
    TempFolder shared{"teacher_classes"};
    PrepareTeacherAndStudent(shared.Path());
    tRun run{shared.Path()};
    tScript script;
    // No count can be -1, so a step that did not get as far as reading its value fails the
    // comparison at the end.
    int listed = -1;
    int kept = -1;
    script.Add("open class administration", [] { return TriggerLater("Menub_Classmaintenance"); });
    script.Add("new class", [&] {
        // A step that returns false is tried again, so each one first checks that its window is up
        // and touches nothing until then.
        QWidget* form = Modal("tClassMaintenance");
        if (form == nullptr)
            return false;
        Click(form, "Button_NewClass");
        Shot(form, "classadmin");
        // The list is read directly after the click, so the new class has to be in it by the time
        // the click has been handled.
        if (auto* list = form->findChild<QListWidget*>("ListBox_Classes"))
            listed = list->count();
        Click(form, "Button_Close");
        return true;
    });
    script.Add("class stored", [&] {
        // Waits for the modal window to be gone, so the count below is taken after closing has
        // done its work.
        if (QApplication::activeModalWidget() != nullptr)
            return false;
        if (tClassList* classes = ClassList())
            kept = classes->Count();
        return true;
    });
    EXPECT_EQ(script.Run(), 0);
    EXPECT_TRUE(script.finished);
    EXPECT_EQ(script.stuck, std::vector<std::string>{});
    // The shared folder is new and holds no class at the start, so one click must give exactly one
    // entry in both places.
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(kept, 1);
}

// The row of the overview's user grid that shows text, selected as a click does.
bool SelectUserRow(QWidget* overview, const QString& text)
{
    // The type narrows the search as much as the name does: the results grid is also called
    // DrawGrid1, but it is a table view on a tResultsModel and not a QTableWidget.
    auto* grid = overview != nullptr ? overview->findChild<QTableWidget*>("DrawGrid1") : nullptr;
    if (grid == nullptr)
        return false;
    // The first cell containing the text wins, row by row, with upper and lower case told apart.
    // The text should therefore occur in the wanted user's row only; the callers pass Anna's last
    // name, "Student".
    for (int row = 0; row < grid->rowCount(); ++row)
        for (int column = 0; column < grid->columnCount(); ++column)
            if (const QTableWidgetItem* item = grid->item(row, column); item != nullptr && item->text().contains(text)) {
                // A click moves the current cell and selects the row. Both are set here because
                // code that reads the one does not see the other.
                grid->setCurrentCell(row, column);
                grid->selectRow(row);
                return true;
            }
    // The callers hand this on as their step's result, so a row that is not listed yet is looked
    // for again.
    return false;
}

// The teacher assigns her own course to a student in the overview; the
// student's next start offers it on the home screen.
TEST(TeacherRoad, ACourseTheTeacherAssignsReachesTheStudentsHomeScreen)
{
    // Two starts on one folder: the first assigns the course and switches the next start to the
    // login window, the second logs in as Anna and reads the home screen. What passes between them
    // goes through the files in the folder.
    TempFolder shared{"teacher_assign"};
    PrepareTeacherAndStudent(shared.Path());
    std::string goTo;
    std::string queued;
    {
        // The block ends the first run before the second is built on the same folder, so the
        // second start finds what closing the program has written.
        tRun run{shared.Path()};
        tScript script;
        script.Add("open user administration", [] { return TriggerLater("Menub_UserMaintenance"); });
        script.Add("assign course", [] {
            QWidget* overview = Modal("tUserListParentForm");
            if (overview == nullptr || !SelectUserRow(overview, "Student"))
                return false;
            QAction* assign = overview->findChild<QAction*>("TBXItem17");
            if (assign == nullptr)
                return false;
            // The action is put off so that this step can return first. The file chooser it opens
            // is then handled by the next step.
            Later([assign] { assign->trigger(); });
            return true;
        });
        script.Add("choose own course", [&] {
            QWidget* chooser = Modal("tCXfileChooser");
            if (chooser == nullptr)
                return false;
            // Read before anything is chosen, because the test is about the folder the chooser
            // offers by itself.
            if (auto* folders = chooser->findChild<QComboBox*>("ComboBox_DefaultFolders"))
                goTo = folders->currentText().toStdString();
            Shot(chooser, "assigncourse");
            auto* list = chooser->findChild<QTreeWidget*>("ListView1");
            if (list == nullptr)
                return false;
            // Rows are compared by the title in their first column, not by file name. If no row
            // matches, OK is still clicked, and the check of the queued path further down reports
            // it.
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                if (list->topLevelItem(i)->text(0) == kOwnCourseTitle)
                    list->setCurrentItem(list->topLevelItem(i));
            Click(chooser, "Button_Ok");
            return true;
        });
        script.Add("close overview", [] {
            QWidget* overview = Modal("tUserListParentForm");
            if (overview == nullptr)
                return false;
            Shot(overview, "overview_assigned");
            overview->close();
            return true;
        });
        script.Add("login screen next time", [&] {
            if (QApplication::activeModalWidget() != nullptr)
                return false;
            // Runs after the overview has closed. If Anna is not found or her profile cannot be
            // reloaded, the path stays empty and the comparison after the run fails.
            if (tUserFileList* store = UserFileList())
                if (const tUserInfo* anna = store->FindUserByName("anna", true)) {
                    // A fresh object carrying just the user id is filled from the store, so an
                    // assignment that lived only in the program's copy of Anna would not show up
                    // here.
                    tUserInfo onDisk(anna->userID);   // the profile as stored, not as held
                    if (store->ReloadUser(onDisk))
                        queued = onDisk.CurrentMode.TeacherQueuePath;
                }
            // With this setting the next start asks who is logging in. Without it the second run
            // would have no login window for its first step to find.
            CommonSettingsRec.AuthenticationKind = 0;
            EXPECT_TRUE(DataAxs::SaveCommonSettings(CommonSettingsRec, false));
            return true;
        });
        EXPECT_EQ(script.Run(), 0);
        EXPECT_EQ(script.stuck, std::vector<std::string>{});
    }
    EXPECT_EQ(goTo, "Common courses");
    // The stored path carries a placeholder for the Common folder and not the folder's real
    // location, so it does not depend on where the data folder lies.
    EXPECT_EQ(queued, "$$COMMON$$/Own.tut");

    std::vector<std::string> modes;
    {
        tRun run{shared.Path()};
        tScript script;
        script.Add("log in as the student", [] {
            QWidget* login = Modal("tUserLogin");
            auto* name = login != nullptr ? login->findChild<QLineEdit*>("Edit_Username") : nullptr;
            if (name == nullptr)
                return false;
            // The field is emptied first so that the typed name stands alone whatever it held
            // before. No password is typed for Anna.
            name->clear();
            QTest::keyClicks(name, "anna");
            Click(login, "Button_OK");
            return true;
        });
        script.Add("home screen", [&] {
            if (QApplication::activeModalWidget() != nullptr || MainWindow() == nullptr)
                return false;
            // The home screen must belong to Anna before it is read; with another user's captions
            // the test would judge the wrong person.
            const tUserFileList* store = UserFileList();
            if (store == nullptr || store->CurrentUser() == nullptr || store->CurrentUser()->firstname != "Anna")
                return false;
            modes = TrainingModeCaptions(false);

            Shot(MainWindow(), "student_home");
            // An empty list means that the captions are not there yet, so the step asks again and
            // does not record nothing.
            return !modes.empty();
        });
        EXPECT_EQ(script.Run(), 0);
        EXPECT_EQ(script.stuck, std::vector<std::string>{});
    }
    // A caption only has to contain the title, so other words around it do not matter. On a
    // failure all captions read are printed.
    bool offered = false;
    for (const std::string& caption : modes)
        offered = offered || caption.find(kOwnCourseTitle) != std::string::npos;
    EXPECT_TRUE(offered) << ::testing::PrintToString(modes);
}

// The loopback online service of the school account, trusted through the
// environment as the installed program is pointed at its service.
class tSchoolService {
public:
    // The service is built from the certificates, and the leaf decides which certificate it
    // presents. With the default one it is accepted, with OtherCA it is meant to be refused.
    explicit tSchoolService(FakeCloud::tLeaf leaf = FakeCloud::tLeaf::Good) : service(certificates, leaf)
    {
        // Both variables have to be in the environment before the program contacts the service, so
        // the tests create this object ahead of the tRun that uses it.
        setenv("CANTORIX_CA_FILE", certificates.caFile.c_str(), 1);
        setenv("CANTORIX_CLOUD_URL", service.Url().c_str(), 1);
        // libcurl takes a proxy for https from these two variables. With one set on the machine,
        // requests to the loopback service would be sent to the proxy.
        unsetenv("https_proxy");
        unsetenv("HTTPS_PROXY");
        // The handler refers to the cloud member, which is complete by now because members are
        // built before the constructor's body runs.
        service.SetHandler(cloud.Handler());
    }
    ~tSchoolService()
    {
        // Has to come first. Members are destroyed in reverse order, so cloud goes before service,
        // and a request still arriving would otherwise be answered from a state that no longer
        // exists.
        service.DropHandler();
        unsetenv("CANTORIX_CA_FILE");
        unsetenv("CANTORIX_CLOUD_URL");
    }
    int Count(const std::string& method) { return cloud.Count(method); }   // under the state's own lock

    // The order of these members is needed: service takes certificates in its constructor, and
    // members are initialised in the order in which they are declared here.
    FakeCloud::tCertificates certificates;
    FakeCloud::tService service;
    FakeCloud::tCloudState cloud;
};

// Typing through key events makes the field report an edit by the user, which setText does not. A
// missing field is passed over silently, so a wrong name shows up later as a step that gets no
// further.
void TypeInto(QWidget* parent, const char* name, const char* text)
{
    if (auto* edit = parent->findChild<QLineEdit*>(name)) {
        edit->clear();
        QTest::keyClicks(edit, text);
    }
}

// The whole message must be equal, not just contain the text. Steps use this to wait for a box,
// which works because the host keeps its boxes until a test clears them.
bool HasBox(const FakeDialogHost& host, const std::string& text)
{
    for (const FakeDialogHost::Box& box : host.boxes)
        if (box.message == text)
            return true;
    return false;
}

// The teacher links her profile to the school's online account in her own
// user editor: the editor checks the account with the service, the profile
// comes back with her teacher level, and the next start keeps her rights.
// Her free practice from before the link stays here, and she is told so;
// the course lesson she practised before it goes up.
TEST(TeacherRoad, SynchronisingWithTheOnlineServiceChecksTheAccountAndKeepsTheTeachersRights)
{
    TempFolder shared{"teacher_cloud"};
    PrepareTeacher(shared.Path(), true, [](tUserFileList& store, tUserInfo*) {
        // The callback's second argument is the student, so the teacher has to be taken from the
        // store as the logged-in user.
        const tUserInfo* teacher = store.CurrentUser();
        WriteOwnCourse(DataAxs::Folders().CommonDir + "Own.tut");
        tResultInfo result;
        result.Header.ExerciseType = 1;
        // The two results differ by one in their start time. That lets the posted times at the end
        // tell which of them went up to the service.
        result.Header.StartTime = 45100.5;
        result.Header.LessonNumber = 1;
        DataAxs::SetResultUserId(result.Header, teacher->userID);
        // The check is computed from the header, so it comes after the fields are set. The copy
        // made below changes StartTime and Flags and therefore computes its own again.
        result.Header.Check = result.ComputeCheck();
        EXPECT_TRUE(tResultFileList::AppendToFile(result));
        // A course lesson practised here before the link: the service gets it.
        tResultInfo lesson = result;
        lesson.Header.StartTime = 45101.5;
        // This flag sets the course lesson apart from the free practice above; both carry the same
        // lesson number.
        lesson.Header.Flags = 1;
        lesson.Header.Check = lesson.ComputeCheck();
        EXPECT_TRUE(tResultFileList::AppendToFile(lesson));
    });
    tSchoolService school;
    // The service already knows Tina with the teacher's level 2, so fetching her profile leaves
    // her rights as they were.
    school.cloud.users["tina"].fields = "<access>2</access><firstname>Tina</firstname><lastname>Teacher</lastname>";
    bool checkedBox = false;
    bool toldEarlierResultsStay = false;
    {
        tRun run{shared.Path()};
        tScript script;
        script.Add("open own user editor", [] { return TriggerLater("Menub_Userinfo"); });
        script.Add("tick synchronise", [] {
            QWidget* editor = Modal("tAddUserForm");
            if (editor == nullptr)
                return false;
            auto* pages = editor->findChild<QTabWidget*>("PageControl1");
            QWidget* cloudPage = editor->findChild<QWidget*>("TabSheet_CloudSync");
            auto* enable = editor->findChild<QCheckBox*>("CheckBox_CloudEnable");
            if (pages == nullptr || cloudPage == nullptr || enable == nullptr)
                return false;
            // The page is brought to the front first because simulated keys and clicks need
            // visible widgets.
            pages->setCurrentWidget(cloudPage);
            TypeInto(editor, "Edit_CloudAccount", "school");
            TypeInto(editor, "Edit_CloudUsername", "tina");
            TypeInto(editor, "Edit_CloudPassword", "pw");
            // The box is ticked after the three fields are filled, since the next step expects
            // ticking to have sent the account to the service. The click goes near the left edge
            // because a wide check box reacts only on its mark and text.
            QTest::mouseClick(enable, Qt::LeftButton, {}, QPoint(8, enable->height() / 2));
            return true;
        });
        script.Add("profile fetched, check account", [&] {
            QWidget* editor = Modal("tAddUserForm");
            auto* ok = editor != nullptr ? editor->findChild<QAbstractButton*>("Button_AddOk") : nullptr;
            // Waits for two things: the service has been asked for the profile, and the editor's
            // OK button can be used. Only then is the account check started.
            if (ok == nullptr || !ok->isEnabled() || school.Count("getuser") == 0)
                return false;
            Click(editor, "Button_CloudCheckAccount");
            return true;
        });
        script.Add("account confirmed, OK", [&] {
            QWidget* editor = Modal("tAddUserForm");
            // The confirming box is the sign that the check has answered. Until it has been shown,
            // OK is not clicked.
            if (editor == nullptr || !HasBox(run.host, LangText(7014)))
                return false;
            checkedBox = true;
            Shot(editor, "usereditor_cloud");
            Click(editor, "Button_AddOk");
            return true;
        });
        script.Add("uploaded and closed", [&] {
            // The box comes once the editor has stored the profile.
            if (QApplication::activeModalWidget() != nullptr || !HasBox(run.host, LangText(9110)))
                return false;
            toldEarlierResultsStay = true;
            return true;
        });
        EXPECT_EQ(script.Run(), 0);
        EXPECT_EQ(script.stuck, std::vector<std::string>{});
    }
    EXPECT_TRUE(checkedBox);
    EXPECT_TRUE(toldEarlierResultsStay);
    // The profile may be fetched more than once, so this is a lower bound, while the two counts
    // below are exact.
    EXPECT_GE(school.Count("getuser"), 1);
    EXPECT_EQ(school.Count("checkaccount"), 1);
    // Counted after the run's block has ended, because one of the two uploads happens while the
    // program closes.
    EXPECT_EQ(school.Count("edituser"), 2) << "the editor's OK, then the closing program's";
    std::vector<std::int64_t> posted;
    for (const FakeCloud::tStoredResult& r : school.cloud.users["tina"].results)
        posted.push_back(r.localTime);
    // Just one time is expected. The free practice of 45100.5 must be missing and the lesson of
    // 45101.5 must have been posted once.
    EXPECT_EQ(posted, std::vector<std::int64_t>{Webconnect::EncodeLocalTime(45101.5)});

    bool administration = false;
    std::string title;
    {
        tRun run{shared.Path()};
        tScript script;
        // The second start checks that the teacher level came through the link: the administration
        // menu has to be visible and the window title has to be more than the bare program name.
        script.Add("teacher's menus", [&] {
            QAction* menu = MainAction("Menu_Administration");
            if (menu == nullptr || QApplication::activeModalWidget() != nullptr)
                return false;
            administration = menu->isVisible();
            title = MainWindow()->windowTitle().toStdString();
            return true;
        });
        EXPECT_EQ(script.Run(), 0);
        EXPECT_EQ(script.stuck, std::vector<std::string>{});
    }
    EXPECT_TRUE(administration);
    EXPECT_NE(title, "Cantorix");
}

// A service whose certificate comes from another authority is refused; the
// box says so in words, with the check libcurl found failing, and the
// profile stays as it was.
TEST(TeacherRoad, AnUntrustedCertificateIsNamedAndNothingLocalChanges)
{
    TempFolder shared{"teacher_untrusted"};
    // The environment still names the test's own authority, so a certificate issued by the other
    // one cannot be verified against it.
    tSchoolService school{FakeCloud::tLeaf::OtherCA};
    std::vector<FakeDialogHost::Box> boxes;
    // Starts as true, the value that fails, so the test cannot pass if the last step was not
    // reached.
    bool syncAfter = true;
    {
        tRun run{shared.Path()};
        tScript script;
        script.Add("open own user editor", [] { return TriggerLater("Menub_Userinfo"); });
        script.Add("tick synchronise", [] {
            QWidget* editor = Modal("tAddUserForm");
            auto* pages = editor != nullptr ? editor->findChild<QTabWidget*>("PageControl1") : nullptr;
            auto* enable = editor != nullptr ? editor->findChild<QCheckBox*>("CheckBox_CloudEnable") : nullptr;
            if (pages == nullptr || enable == nullptr)
                return false;
            pages->setCurrentWidget(editor->findChild<QWidget*>("TabSheet_CloudSync"));
            TypeInto(editor, "Edit_CloudAccount", "school");
            TypeInto(editor, "Edit_CloudUsername", "tina");
            TypeInto(editor, "Edit_CloudPassword", "pw");
            QTest::mouseClick(enable, Qt::LeftButton, {}, QPoint(8, enable->height() / 2));
            return true;
        });
        script.Add("refused, cancel", [&] {
            QWidget* editor = Modal("tAddUserForm");
            // Any box ends the waiting, not just the expected one. Its text is judged after the
            // run, where a wrong message can be printed.
            if (editor == nullptr || run.host.boxes.empty())
                return false;
            // Copied because the host belongs to the run and is gone after this block.
            boxes = run.host.boxes;
            Click(editor, "Button_Cancel");
            return true;
        });
        script.Add("profile as it was", [&] {
            if (QApplication::activeModalWidget() != nullptr)
                return false;
            // Read from the logged-in user once the editor has been cancelled, so it shows whether
            // the tick leaked into the profile.
            syncAfter = UserFileList()->CurrentUser()->HasOption(uoEnableCloudSync);
            return true;
        });
        EXPECT_EQ(script.Run(), 0);
        EXPECT_EQ(script.stuck, std::vector<std::string>{});
    }
    ASSERT_EQ(boxes.size(), 1u);
    const std::string& said = boxes.front().details;
    EXPECT_EQ(boxes.front().message, LangText(7048));
    EXPECT_NE(said.find("not trusted"), std::string::npos) << said;
    EXPECT_NE(said.find("certificate"), std::string::npos) << said;
    // The details are meant for a reader, so internal names and the bare error number must not
    // appear in them.
    for (const char* code : {"Socket error", "weNoConnection", "Error code", "60"})
        EXPECT_EQ(said.find(code), std::string::npos) << said;
    EXPECT_FALSE(syncAfter);
    EXPECT_EQ(school.Count("getuser"), 0);   // refused before any request was read
}

// RFC 4180: records of fields, quoted fields may hold commas, quotes
// (doubled) and line breaks; a record ends at CRLF or LF.
std::vector<std::vector<std::string>> ReadCsv(const std::string& path, bool* wellFormed)
{
    // Opened as binary so that line ends reach the parser exactly as they stand in the file.
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    bool quoted = false;
    // A file that could not be opened leaves the stream in a failed state, so the result is marked
    // malformed and no records are returned.
    bool ok = in.good() || in.eof();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes, two quotes in a row stand for one character and the field goes on.
            // For example \"a\"\"b\" is read as a\"b.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
                // After a closing quote only a comma, a line end or the end of the text may
                // follow. Anything else is still read into the field but marks the file as
                // malformed.
                ok = ok && (i + 1 == text.size() || std::string_view(",\r\n").find(text[i + 1]) != std::string::npos);
            } else {
                field += c;
            }
        } else if (c == '"') {
            // A quote may open a field only at its start, so ab\"c is reported as malformed.
            ok = ok && field.empty();
            quoted = true;
        } else if (c == ',') {
            record.push_back(field);
            field.clear();
        } else if (c == '\r' || c == '\n') {
            // CR followed by LF counts as one line end; without the skip each CRLF would add a
            // record holding one empty field. A CR standing alone also ends the record.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            record.push_back(field);
            field.clear();
            records.push_back(record);
            record.clear();
        } else {
            field += c;
        }
    }
    // Text that ends inside quotes is malformed, however well it began.
    ok = ok && !quoted;
    // Picks up a last record without a line end. For \"a,b\" the loop leaves a in the record and b
    // in the field; both are stored here. After a final line end both are empty and nothing is
    // added.
    if (!field.empty() || !record.empty()) {
        record.push_back(field);
        records.push_back(record);
    }
    // The caller may pass null if the verdict does not matter. Otherwise the flag is overwritten
    // on every call, so one variable can serve several files.
    if (wellFormed)
        *wellFormed = ok;
    return records;
}

// One interval-identification result of the student (or the logged-in
// teacher): 59 seconds, 8 of 10.
bool AddStudentResult(bool ofTeacher = false)
{
    const tUserFileList* store = UserFileList();
    // Without a store the result is null in either case, and the step is tried again. The default
    // is Anna; the report tests pass true because they look at the logged-in user's own results.
    const tUserInfo* student =
        store == nullptr ? nullptr : ofTeacher ? store->CurrentUser() : store->FindUserByName("anna", true);
    if (student == nullptr)
        return false;
    tResultInfo result = IntervalPractice(student->userID);
    result.Header.ItemCounts[3] = {3, 4};
    // Two right out of three, which the CSV export is expected to show as 66%: 66.67 with its
    // fraction dropped, not rounded up to 67.
    result.Items.push_back({2, 3, "Major third, up"});
    EXPECT_TRUE(tResultFileList::AppendResult(result));
    // The script goes on even if the append failed. That failure has already been recorded by the
    // line above.
    return true;
}

// The teacher exports her students' results as CSV through the report window: the
// files read back as RFC 4180 text a spreadsheet takes, each with a heading,
// the duration as a duration and times in plain characters.
TEST(TeacherRoad, TheCsvExportReadsBackAsPlainRecordsWithHeadings)
{
    TempFolder shared{"teacher_csv"};
    PrepareTeacherAndStudent(shared.Path());
    // The export gets a folder of its own, so every file found there later was written by the
    // export.
    TempFolder out{"teacher_csv_out"};
    std::string startFolder;
    {
        tRun run{shared.Path()};
        tScript script;
        script.Add("a result of 59 seconds", [] { return AddStudentResult(); });
        script.Add("open the export", [] { return TriggerLater("Menub_ExportResults"); });
        script.Add("export", [&] {
            QWidget* reports = Modal("tReports");
            auto* folder = reports != nullptr ? reports->findChild<QLineEdit*>("Edit_ToFolder") : nullptr;
            auto* all = reports != nullptr ? reports->findChild<QCheckBox*>("CheckBox_AllExercises") : nullptr;
            if (folder == nullptr || all == nullptr)
                return false;
            // The suggested folder has to be read before it is replaced by the test's own, as the
            // check after the run is about the suggestion.
            startFolder = folder->text().toStdString();
            Shot(reports, "csvexport");
            folder->setText(QString::fromStdString(out.Path()));
            // A click toggles the box, so it is sent only when the box is not ticked yet.
            if (!all->isChecked())
                QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(8, all->height() / 2));
            Click(reports, "Button_Export");
            Click(reports, "Button_Close");
            return true;
        });
        EXPECT_EQ(script.Run(), 0);
        EXPECT_EQ(script.stuck, std::vector<std::string>{});
    }
    // The folder offered first exists, written with single slashes.
    EXPECT_TRUE(std::filesystem::is_directory(startFolder)) << startFolder;
    EXPECT_EQ(startFolder.find("//"), std::string::npos) << startFolder;

    bool wellFormed = false;
    const auto users = ReadCsv(out.Path() + "/Users.csv", &wellFormed);
    EXPECT_TRUE(wellFormed);
    // The heading and at least one user; the exact number of users is not the subject here.
    ASSERT_GE(users.size(), 2u);
    EXPECT_EQ(users[0], (std::vector<std::string>{"UserName", "FullName", "Access", "Classes"}));

    std::string resultsFile;
    // The results file is found as the one that is not Users.csv, so the test does not depend on
    // its name. Should there be several, the last one listed is used.
    for (const auto& entry : std::filesystem::directory_iterator(out.Path()))
        if (entry.path().filename() != "Users.csv")
            resultsFile = entry.path().string();
    ASSERT_FALSE(resultsFile.empty());
    const auto results = ReadCsv(resultsFile, &wellFormed);
    EXPECT_TRUE(wellFormed);
    ASSERT_EQ(results.size(), 2u);   // heading and the one result
    const std::vector<std::string>& heading = results[0];
    const std::vector<std::string>& line = results[1];
    // Checked first because the lookup below uses a position from the heading as an index into the
    // line.
    ASSERT_EQ(line.size(), heading.size());
    // Looks a value up by its heading, so the order of the columns may change. An unknown name
    // gives a text that no expectation matches, and the failure message then shows it.
    const auto column = [&](const std::string& name) {
        const auto at = std::find(heading.begin(), heading.end(), name);
        return at == heading.end() ? std::string("(no column)") : line[static_cast<std::size_t>(at - heading.begin())];
    };
    // The result lasts 59 seconds, and the export has to write that as hours, minutes and seconds.
    EXPECT_EQ(column("Duration"), "0:00:59");
    const std::string time = column("Time");
    // The cast is needed where char is signed: a byte of a multi-byte character would be negative
    // there and pass as smaller than 0x80.
    EXPECT_TRUE(std::all_of(time.begin(), time.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        << time;
    // Tied to the start only, so a time may go on after the minutes, for instance with seconds or
    // a day-half mark.
    EXPECT_TRUE(std::regex_search(time, std::regex("^[0-9]{1,2}:[0-9]{2}"))) << time;
    EXPECT_EQ(column("CorrectPct"), "80%");
    EXPECT_EQ(column("Major third, up"), "66%");
}

// Runs the command through the shell and returns what it printed. If it cannot be started or
// prints nothing, the text is empty, so the searches made by the callers fail with an empty text
// in the message.
std::string RunTool(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        // A line longer than the buffer arrives in several pieces. They are simply joined, so the
        // length of a line does not matter.
        while (fgets(buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        pclose(pipe);
    }
    return out;
}

// The report window: printing with no exercise says so, "All exercises"
// ticks them all again, and the PDF carries the results, its title and a
// word when no viewer could be started.
TEST(TeacherRoad, ThePdfReportSaysWhatIsMissingAndCarriesItsTitle)
{
    TempFolder shared{"teacher_pdf"};
    PrepareTeacherAndStudent(shared.Path());
    // No viewer could be started, whatever the machine has.
    ShellCmd::RecordingRunner noViewer;
    noViewer.result = {false, -1};
    ShellCmd::ScopedRunner scopedViewer(noViewer);
    std::vector<FakeDialogHost::Box> noExercise;
    bool allTickedAgain = false;
    std::vector<FakeDialogHost::Box> printed;
    ShellCmd::RecordingRunner opener;
    opener.result = {true, 3};   // xdg-open without a program for PDF files
    // This runner is installed after the other one and is the one in force during the run, as the
    // count of its commands below confirms. It starts the opener but lets it end with a failure.
    const ShellCmd::ScopedRunner scopedOpener(opener);
    {
        tRun run{shared.Path()};
        tScript script;
        script.Add("a result", [] { return AddStudentResult(true); });   // the report is of the logged-in user
        script.Add("open the report", [] { return TriggerLater("Action_Print"); });
        script.Add("nothing ticked, print", [&] {
            QWidget* reports = Modal("tReports");
            auto* all = reports != nullptr ? reports->findChild<QCheckBox*>("CheckBox_AllExercises") : nullptr;
            if (all == nullptr)
                return false;
            // The box can also stand partly ticked, so more than one click may be needed to clear
            // it. The limit of three keeps the step from looping if the box does not respond.
            for (int i = 0; i < 3 && all->checkState() != Qt::Unchecked; ++i)
                QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(8, all->height() / 2));
            // Boxes from earlier steps are dropped, so what is copied after the click comes from
            // this print alone.
            run.host.boxes.clear();
            Click(reports, "Button_Print");
            noExercise = run.host.boxes;
            // A click on "All exercises" with nothing ticked ticks them all.
            QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(8, all->height() / 2));
            auto* interval = reports->findChild<QCheckBox*>("CheckBox_Exercise2");
            // Interval identification stands for all the exercises here. It is also the one whose
            // result the PDF must show.
            allTickedAgain = interval != nullptr && interval->isChecked();
            // The verdict is already stored, so ticking by hand does not hide a failure; it only
            // lets the printing part of the test go on.
            if (!allTickedAgain && interval != nullptr)
                interval->setChecked(true);
            Shot(reports, "printreport");
            run.host.boxes.clear();
            Click(reports, "Button_Print");
            printed = run.host.boxes;
            Click(reports, "Button_Close");
            return true;
        });
        EXPECT_EQ(script.Run(), 0);
        EXPECT_EQ(script.stuck, std::vector<std::string>{});
    }
    ASSERT_EQ(noExercise.size(), 1u);
    EXPECT_EQ(noExercise.front().message, LangText(9801));
    EXPECT_TRUE(allTickedAgain);
    // No viewer: the box names the file written.
    ASSERT_EQ(opener.commands.size(), 1u);   // the PDF went to the desktop
    ASSERT_EQ(printed.size(), 1u);
    const std::string& said = printed.front().message;
    // The path is cut out of the message, from the first slash to the end of \".pdf\". With the
    // slash at 10 and \".pdf\" at 16 the length is 16 + 4 - 10 = 10, as in /tmp/a.pdf. The message
    // must not have a slash before the path.
    const std::size_t at = said.find('/');
    ASSERT_NE(at, std::string::npos) << said;
    const std::string pdf = said.substr(at, said.find(".pdf", at) + 4 - at);
    // Later checks read this file, so the test stops here if the message names one that was not
    // written.
    ASSERT_TRUE(std::filesystem::exists(pdf)) << said;
    // The layout option keeps the columns side by side as on the page, and the dash sends the text
    // to standard output where RunTool reads it.
    const std::string text = RunTool("pdftotext -layout '" + pdf + "' - 2>/dev/null");
    EXPECT_NE(text.find("Interval Identification"), std::string::npos) << text;
    EXPECT_NE(text.find("80%"), std::string::npos) << text;
    // The row's date and time stand apart as in the "printed on" line: the date fits its column.
    const std::regex dateThenTime("[0-9] +[0-9]{1,2}:[0-9]{2}");
    // Two matches are wanted, the result's row and the \"printed on\" line. A date running into
    // its time has no blank between them and would not be counted.
    EXPECT_GE(std::distance(std::sregex_iterator(text.begin(), text.end(), dateThenTime), std::sregex_iterator()), 2)
        << text;
    const std::string info = RunTool("pdfinfo '" + pdf + "' 2>/dev/null");
    EXPECT_NE(info.find("Title:"), std::string::npos) << info;
    // pdfinfo pads the label with blanks, so an empty title shows as the label, blanks and a line
    // end. That exact line must not appear.
    EXPECT_EQ(info.find("Title:           \n"), std::string::npos) << info;
}

// A PDF viewer that stays open as long as its window (xdg-open waits for it
// without a desktop): the program goes on answering meanwhile, and when the
// opener ends with a failure, after the report window is long closed, the
// box still names the file written.
TEST(TeacherRoad, AViewerThatRunsLongLeavesTheWindowAnswering)
{
    TempFolder shared{"teacher_pdf_long"};
    PrepareTeacherAndStudent(shared.Path());
    ShellCmd::RecordingRunner opener;
    // A started command is held without an answer until AnswerHeld is called, which plays a viewer
    // that stays open.
    opener.holdStarted = true;
    const ShellCmd::ScopedRunner scopedOpener(opener);
    std::vector<FakeDialogHost::Box> whilePrinting;
    std::vector<FakeDialogHost::Box> afterTheOpener;
    bool reopened = false;
    {
        tRun run{shared.Path()};
        tScript script;
        script.Add("a result", [] { return AddStudentResult(true); });
        script.Add("open the report", [] { return TriggerLater("Action_Print"); });
        script.Add("print", [&] {
            QWidget* reports = Modal("tReports");
            if (reports == nullptr)
                return false;
            if (auto* interval = reports->findChild<QCheckBox*>("CheckBox_Exercise2"))
                interval->setChecked(true);
            run.host.boxes.clear();
            Click(reports, "Button_Print");
            // Copied right after the click, while the opener has not answered. A message at this
            // point would be premature.
            whilePrinting = run.host.boxes;
            Click(reports, "Button_Close");
            return true;
        });
        // The viewer still runs: the menus still work.
        script.Add("the report again", [] { return TriggerLater("Action_Print"); });
        script.Add("it opens", [&] {
            QWidget* reports = Modal("tReports");
            if (reports == nullptr)
                return false;
            // Exactly one command must still be held, which shows that the report window opened
            // again while the first viewer was running.
            reopened = opener.held.size() == 1;
            Click(reports, "Button_Close");
            return true;
        });
        script.Add("the viewer gives up", [&] {
            // The answer is to arrive with no report window open, so the step waits until the last
            // one has closed.
            if (QApplication::activeModalWidget() != nullptr)
                return false;
            run.host.boxes.clear();
            // The outcome is set before the held command is answered, so that it ends with this
            // failure.
            opener.result = {true, 3};
            opener.AnswerHeld();
            afterTheOpener = run.host.boxes;
            return true;
        });
        EXPECT_EQ(script.Run(), 0);
        EXPECT_EQ(script.stuck, std::vector<std::string>{});
    }
    ASSERT_EQ(opener.commands.size(), 1u);
    EXPECT_EQ(opener.commands[0][0], "xdg-open");
    EXPECT_TRUE(whilePrinting.empty()) << "nothing to say while the viewer is starting";
    EXPECT_TRUE(reopened);
    ASSERT_EQ(afterTheOpener.size(), 1u);
    // The second word of the recorded command is the file handed to the opener, and the box has to
    // name that same file.
    EXPECT_EQ(afterTheOpener[0].message, SafeFormat(LangText(9201), {opener.commands[0][1]}));
}

// A label of the main window's status strip.
std::string StripText(const char* name)
{
    tCantorixMain* main = MainWindow();
    const auto* label = main != nullptr ? main->findChild<QLabel*>(name) : nullptr;
    // A missing label gives a text of its own and not an empty one. The check that the lesson
    // texts are gone expects empty labels and would otherwise pass without any label.
    return label != nullptr ? label->text().toStdString() : std::string("(no label)");
}

// The report window's single user: the logged-in teacher.
bool ChooseTheTeacher(QWidget* reports)
{
    auto* single = reports->findChild<QAbstractButton*>("RadioButton_SingleUser");
    auto* combo = reports->findChild<QComboBox*>("ComboBox_SingleUser");
    const tUserFileList* store = UserFileList();
    if (single == nullptr || combo == nullptr || store == nullptr)
        return false;
    // The single-user choice is made before the list is used, as a person would do it.
    single->click();
    // Entries are matched by the user object stored with them and not by the name shown, so the
    // way names are written does not matter.
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemData(i).value<void*>() == store->CurrentUser())
            combo->setCurrentIndex(i);
    // Confirms the outcome instead of assuming it. If the teacher is not in the list, the caller's
    // step returns false and is tried again.
    return combo->currentData().value<void*>() == store->CurrentUser();
}

// Answers chord questions of the running exercise as the check button does,
// asking a new question whenever the last one is answered.
bool AnswerChords(int& answered, int wanted)
{
    tCantorixMain* main = MainWindow();
    // The cast gives null when no exercise or one of another kind is running; the step then waits.
    auto* exercise = TalKernel != nullptr ? dynamic_cast<tExTonesID*>(TalKernel->CurrentExercise()) : nullptr;
    if (main == nullptr || exercise == nullptr || TalKernel->CurrentExerciseNumber() != 1 ||
        QApplication::activeModalWidget() != nullptr)
        return false;
    // The calls alternate: with no open question F5 asks for one and the step returns false, and
    // the next call checks the answer. For three chords the counter goes 1, 2, 3, and the third
    // check returns true.
    if (exercise->Answered() || !exercise->QuestionPosed()) {
        // The window is made the active one first, so that the key press is handled as the
        // exercise's shortcut.
        main->activateWindow();
        QApplication::setActiveWindow(main);
        QTest::keyClick(main, Qt::Key_F5);   // new question
        return false;
    }
    // No chord is chosen beforehand, so the answers are not meant to be right. The tests that use
    // this look at how many questions were counted, not at the score.
    exercise->CheckAnswer();
    // The counter belongs to the caller because this function is entered anew on every try and
    // could not keep the number itself.
    return ++answered >= wanted;
}

// The teacher works through a lesson of her own course in the running
// program; the CSV export fills the chord columns from those answers and
// names the lesson, and the PDF report names the course and the lesson whole.
TEST(TeacherRoad, ChordsAnsweredInAnOwnCourseFillTheCsvAndTheReport)
{
    TempFolder shared{"teacher_chords"};
    PrepareTeacherAndStudent(shared.Path());
    // No viewer could be started, whatever the machine has.
    ShellCmd::RecordingRunner noViewer;
    noViewer.result = {false, -1};
    ShellCmd::ScopedRunner scopedViewer(noViewer);
    int answered = 0;
    std::pair<std::string, std::string> lessonShown;
    // Starts with a text because the expected end state is two empty strings; an unread pair would
    // otherwise look like success.
    std::pair<std::string, std::string> homeShown{"not read", "not read"};
    {
        tRun run{shared.Path()};
        // Closing the program asks about the unsaved answers. Without a yes here the second run
        // would have no result to export or print.
        run.host.defaultAnswer = DialogHelpers::idYes;   // save the results as the program closes
        tScript script;
        script.Add("open the own course", [] { return TriggerLater("Action_Tutor_Open"); });
        script.Add("choose it", [] {
            QWidget* chooser = Modal("tCXfileChooser");
            auto* list = chooser != nullptr ? chooser->findChild<QTreeWidget*>("ListView1") : nullptr;
            if (list == nullptr)
                return false;
            bool found = false;
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                if (list->topLevelItem(i)->text(0) == kOwnCourseTitle) {
                    list->setCurrentItem(list->topLevelItem(i));
                    found = true;
                }
            // OK is clicked only when the course has been found. Otherwise the chooser stays open
            // and the step looks again.
            if (found)
                Click(chooser, "Button_Ok");
            return found;
        });
        script.Add("chords on the home screen", [] {
            tCantorixMain* main = MainWindow();
            if (main == nullptr || QApplication::activeModalWidget() != nullptr)
                return false;
            // The button is recognised by its tag, not its caption. The same number is what
            // AnswerChords expects as the current exercise.
            for (QAbstractButton* button : main->PageArea()->findChildren<QAbstractButton*>())
                if (button->property("Tag").toInt() == 1 && button->isVisible()) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    return true;
                }
            return false;
        });
        script.Add("begin", [] {
            tCantorixMain* main = MainWindow();
            auto* begin = main != nullptr ? main->PageArea()->findChild<QAbstractButton*>("Button_Begin") : nullptr;
            if (begin == nullptr || !begin->isVisible() || QApplication::activeModalWidget() != nullptr)
                return false;
            Shot(main, "own_course_home");
            // Put off because beginning opens the lesson's introduction, which the next step has
            // to confirm.
            Later([begin] { QTest::mouseClick(begin, Qt::LeftButton); });
            return true;
        });
        script.Add("begin the lesson", [] {
            QWidget* intro = Modal("tTutorLessonIntro");
            if (intro == nullptr)
                return false;
            Click(intro, "Button_Ok");
            return true;
        });
        script.Add("answer three chords", [&] { return AnswerChords(answered, 3); });
        script.Add("lesson texts shown", [&] {
            // Read while the lesson is still running, before the step that goes home.
            lessonShown = {StripText("Label_LessonInfo1"), StripText("Label_LessonInfo2")};
            return true;
        });
        script.Add("go home", [] { return TriggerLater("Action_Overview"); });
        script.Add("lesson texts gone", [&] {
            // Exercise number 0 means the home screen. Reading earlier could still catch the
            // lesson's texts in the strip.
            if (TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0 ||
                QApplication::activeModalWidget() != nullptr)
                return false;
            homeShown = {StripText("Label_LessonInfo1"), StripText("Label_LessonInfo2")};
            Shot(MainWindow(), "own_course_back_home");
            return true;
        });
        EXPECT_EQ(script.Run(), 0);
        EXPECT_EQ(script.stuck, std::vector<std::string>{});
    }
    ASSERT_EQ(answered, 3);
    // The lesson's name and goal stand in the status strip during the
    // lesson, and leave it with the lesson.
    EXPECT_EQ(lessonShown.first, "\"Major and minor\"");
    EXPECT_FALSE(lessonShown.second.empty());
    EXPECT_EQ(homeShown, (std::pair<std::string, std::string>{}));

    TempFolder out{"teacher_chords_out"};
    std::vector<FakeDialogHost::Box> printed;
    std::vector<std::string> cut;   // exercise names the report window cuts
    ShellCmd::RecordingRunner opener;
    opener.result = {true, 3};   // xdg-open without a program for PDF files
    // Takes over from the runner set at the top, which served the first run. This one records the
    // command that opens the PDF.
    const ShellCmd::ScopedRunner scopedOpener(opener);
    {
        tRun run{shared.Path()};
        tScript script;
        script.Add("open the export", [] { return TriggerLater("Menub_ExportResults"); });
        script.Add("export", [&] {
            QWidget* reports = Modal("tReports");
            auto* folder = reports != nullptr ? reports->findChild<QLineEdit*>("Edit_ToFolder") : nullptr;
            auto* chords = reports != nullptr ? reports->findChild<QCheckBox*>("CheckBox_Exercise1") : nullptr;
            if (folder == nullptr || chords == nullptr)
                return false;
            folder->setText(QString::fromStdString(out.Path()));
            chords->setChecked(true);
            // When the teacher cannot be chosen yet, the step runs again from its top; setting the
            // folder and the tick a second time changes nothing.
            if (!ChooseTheTeacher(reports))
                return false;
            Click(reports, "Button_Export");
            Click(reports, "Button_Close");
            return true;
        });
        script.Add("open the report", [] { return TriggerLater("Action_Print"); });
        script.Add("print", [&] {
            QWidget* reports = Modal("tReports");
            auto* chords = reports != nullptr ? reports->findChild<QCheckBox*>("CheckBox_Exercise1") : nullptr;
            if (chords == nullptr)
                return false;
            chords->setChecked(true);
            // A box needing more width than it has would show its text cut. All the exercise boxes
            // are gathered so that a failure lists every name affected.
            for (QCheckBox* box : reports->findChildren<QCheckBox*>())
                if (box->objectName().startsWith("CheckBox_Exercise") && box->sizeHint().width() > box->width())
                    cut.push_back(box->text().toStdString());
            Shot(reports, "printreport_chords");
            run.host.boxes.clear();
            Click(reports, "Button_Print");
            printed = run.host.boxes;
            Click(reports, "Button_Close");
            return true;
        });
        EXPECT_EQ(script.Run(), 0);
        EXPECT_EQ(script.stuck, std::vector<std::string>{});
    }

    // The teacher's results file: the one with a block.
    std::vector<std::vector<std::string>> results;
    // Each file apart from Users.csv must be well formed, but only one that has records is kept.
    // An empty file can therefore not replace the one with the lesson.
    for (const auto& entry : std::filesystem::directory_iterator(out.Path()))
        if (entry.path().filename() != "Users.csv") {
            bool wellFormed = false;
            auto records = ReadCsv(entry.path().string(), &wellFormed);
            EXPECT_TRUE(wellFormed) << entry.path();
            if (!records.empty())
                results = std::move(records);
        }
    ASSERT_EQ(results.size(), 2u);   // heading and the lesson's result
    const std::vector<std::string>& heading = results[0];
    const std::vector<std::string>& line = results[1];
    ASSERT_EQ(line.size(), heading.size());
    const auto at = [&](const std::string& name) {
        const auto it = std::find(heading.begin(), heading.end(), name);
        return it == heading.end() ? std::string("(no column)") : line[static_cast<std::size_t>(it - heading.begin())];
    };
    EXPECT_EQ(at("Course"), kOwnCourseTitle);
    EXPECT_EQ(at("LessonName"), "Major and minor");
    EXPECT_EQ(at("Questions"), "3");
    // The chord columns (after the ten fixed ones) hold what was asked: the
    // questions of all chords add up to the three answered.
    ASSERT_GE(heading.size(), 10u + 28u);
    int filled = 0;
    // Chord columns that were not asked stay empty; the others must hold a whole percentage.
    for (std::size_t k = 10; k < 10 + 28; ++k)
        if (!line[k].empty()) {
            ++filled;
            EXPECT_TRUE(std::regex_match(line[k], std::regex("[0-9]+%"))) << heading[k] << ": " << line[k];
        }
    // Three questions fill between one and three columns, because the same chord can come up more
    // than once.
    EXPECT_GE(filled, 1);
    EXPECT_LE(filled, 3);

    ASSERT_EQ(printed.size(), 1u);
    const std::string& said = printed.front().message;
    const std::size_t slash = said.find('/');
    ASSERT_NE(slash, std::string::npos) << said;
    const std::string pdf = said.substr(slash, said.find(".pdf", slash) + 4 - slash);
    const std::string text = RunTool("pdftotext -layout '" + pdf + "' - 2>/dev/null");
    // Built from the same constant as the course, this gives \"Triads for the choir, lesson 1:
    // Major and minor\", unbroken on one line of the text.
    EXPECT_NE(text.find(std::string(kOwnCourseTitle) + ", lesson 1: Major and minor"), std::string::npos) << text;
    EXPECT_EQ(text.find("::"), std::string::npos) << text;
    EXPECT_EQ(cut, std::vector<std::string>{});
}

// A student whose teacher has not allowed her to delete course results
// deletes her own old results in the running program: the free-practice
// result goes, the course result stays, and the box says why.
TEST(TeacherRoad, AStudentWithoutTheRightKeepsHerCourseResultsAndIsTold)
{
    TempFolder shared{"student_delete"};
    PrepareTeacherAndStudent(shared.Path());
    std::int32_t annaId = -1;
    {
        tRun run{shared.Path()};
        tScript script;
        script.Add("anna's right and results", [&] {
            tUserFileList* store = UserFileList();
            tUserInfo* anna = store != nullptr ? store->FindUserByName("anna", true) : nullptr;
            if (anna == nullptr)
                return false;
            annaId = anna->userID;
            if (!anna->DetailsLoaded)
                EXPECT_TRUE(anna->LoadDetails());
            anna->SetOption(uoAllowDeleteTutorResults, false);
            anna->Modified = true;
            EXPECT_TRUE(anna->Save());
            // One result of each kind: lesson number 0 is the free practice that may go, 1 is the
            // course result that must stay.
            for (const int lesson : {0, 1}) {
                tResultInfo result;
                DataAxs::SetResultUserId(result.Header, anna->userID);
                result.Header.ExerciseType = 1;
                // Dated back from the present, since the test is about deleting old results.
                result.Header.StartTime = DateLocale::Now() - 60;
                result.Header.Asked = 10;
                result.Header.Score = 7;
                result.Header.LessonNumber = static_cast<std::uint16_t>(lesson);
                EXPECT_TRUE(tResultFileList::AppendResult(result));
            }
            CommonSettingsRec.AuthenticationKind = 0;   // the login window next time
            EXPECT_TRUE(DataAxs::SaveCommonSettings(CommonSettingsRec, false));
            return true;
        });
        EXPECT_EQ(script.Run(), 0);
        EXPECT_EQ(script.stuck, std::vector<std::string>{});
    }
    // Without Anna the second start has nobody to log in, so the test ends here and does not wait
    // on a login that cannot succeed.
    ASSERT_GE(annaId, 0);
    std::vector<FakeDialogHost::Box> said;
    {
        tRun run{shared.Path()};
        tScript script;
        script.Add("log in as the student", [] {
            QWidget* login = Modal("tUserLogin");
            auto* name = login != nullptr ? login->findChild<QLineEdit*>("Edit_Username") : nullptr;
            if (name == nullptr)
                return false;
            name->clear();
            QTest::keyClicks(name, "anna");
            Click(login, "Button_OK");
            return true;
        });
        script.Add("delete own results", [] {
            const tUserFileList* store = UserFileList();
            // The deletion concerns the logged-in user's own results, so it must not start before
            // Anna is the current user.
            if (store == nullptr || store->CurrentUser() == nullptr || store->CurrentUser()->firstname != "Anna")
                return false;
            return TriggerLater("Action_DeleteSelfResults");
        });
        script.Add("delete", [&] {
            QWidget* dialog = Modal("tDeleteDialog");
            if (dialog == nullptr)
                return false;
            Shot(dialog, "delete_own_results");
            run.host.boxes.clear();
            Click(dialog, "Button_Delete");
            // Taken before the dialog is closed, so it holds just what the deletion itself
            // reported.
            said = run.host.boxes;
            Click(dialog, "Button_Close");
            return true;
        });
        EXPECT_EQ(script.Run(), 0);
        EXPECT_EQ(script.stuck, std::vector<std::string>{});
    }
    ASSERT_EQ(said.size(), 1u);
    // With one result of each kind the number put into the text is 1.
    EXPECT_EQ(said.front().message, SafeFormat(LangText(4523), {1}));
    EXPECT_EQ(said.front().details, LangText(9251));
    EXPECT_NE(said.front().details.find("teacher"), std::string::npos) << said.front().details;
}

// Where the commands the program ran went: the last word of each.
std::vector<std::string> OpenedDocuments(const ShellCmd::RecordingRunner& commands)
{
    std::vector<std::string> opened;
    for (const auto& command : commands.commands)
        if (!command.empty())
            opened.push_back(command.back());
    return opened;
}

// Works out the page's path from the help context with the program's own lookup, so the test names
// the context and not a file.
std::string HelpPage(int context)
{
    std::string page;
    OSCommon::HelpContextToFile(context, page);
    return OSCommon::HelpFolder + page;
}

// The teacher makes a class in class administration, puts Anna into it and
// assigns her own course to the class: Anna's next start offers the course.
// Help opens the dialog's page, and the class's rows take the display font.
TEST(TeacherRoad, ACourseAssignedToAClassReachesItsStudents)
{
    TempFolder shared{"teacher_class_course"};
    PrepareTeacherAndStudent(shared.Path());
    // Declared outside the run's block because the recorded commands are examined after the
    // program has closed.
    ShellCmd::RecordingRunner commands;
    std::string assigned;
    bool fontsTaken = false;
    {
        // Installed before the run and therefore removed after it, so commands given while the
        // program closes are recorded too.
        ShellCmd::ScopedRunner scopedCommands(commands);
        tRun run{shared.Path()};
        tScript script;
        // The font is set on the main window before class administration is opened, so the labels
        // checked later can take it from there.
        script.Add("display font", [] {
            if (MainWindow() == nullptr)
                return false;
            QFont font = MainWindow()->font();
            font.setPointSize(15);
            font.setItalic(true);
            MainWindow()->setFont(font);
            return true;
        });
        script.Add("open class administration", [] { return TriggerLater("Menub_Classmaintenance"); });
        script.Add("new class, help, add a student", [&] {
            QWidget* form = Modal("tClassMaintenance");
            auto* list = form != nullptr ? form->findChild<QListWidget*>("ListBox_Classes") : nullptr;
            if (list == nullptr)
                return false;
            Click(form, "Button_NewClass");
            if (list->count() != 1)
                return false;
            // Help is opened through the recording runner. The page it asked for is compared after
            // the run with HelpPage(10025).
            Click(form, "Button_Help");
            fontsTaken = true;
            for (const char* name : {"Label1", "Label_Classname", "Label_ClassAssignment", "Label_ClassAssignmentData"}) {
                // Only labels lying directly on the form count, so one of the same name deeper in
                // a nested part is not taken by mistake.
                const auto* label = form->findChild<QLabel*>(name, Qt::FindDirectChildrenOnly);
                fontsTaken = fontsTaken && label != nullptr && label->font().pointSize() == 15 && label->font().italic();
            }
            Shot(form, "classadmin_font");
            auto* add = form->findChild<QAbstractButton*>("Button_AddRemove");
            if (add == nullptr)
                return false;
            Later([add] { add->click(); });
            return true;
        });
        script.Add("Anna into the class", [] {
            QWidget* students = Modal("tStudentsinClass");
            auto* notIn = students != nullptr ? students->findChild<QListWidget*>("ListBox_NotInClass") : nullptr;
            if (notIn == nullptr || notIn->count() == 0)
                return false;
            // Sets the selection of every row, so rows other than Anna's are cleared as well and
            // only she is added.
            for (int i = 0; i < notIn->count(); ++i)
                notIn->item(i)->setSelected(notIn->item(i)->text().contains("Student"));
            Click(students, "BitBtn_Add");
            students->close();
            return true;
        });
        script.Add("assign the course", [] {
            QWidget* form = Modal("tClassMaintenance");
            auto* assign = form != nullptr ? form->findChild<QAbstractButton*>("SpeedButton_AssignCourse") : nullptr;
            // The button has to be enabled before it is clicked, so the step waits until the
            // window is back and allows an assignment.
            if (assign == nullptr || !assign->isEnabled())
                return false;
            Later([assign] { assign->click(); });
            return true;
        });
        script.Add("choose own course", [] {
            QWidget* chooser = Modal("tCXfileChooser");
            auto* list = chooser != nullptr ? chooser->findChild<QTreeWidget*>("ListView1") : nullptr;
            if (list == nullptr)
                return false;
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                if (list->topLevelItem(i)->text(0) == kOwnCourseTitle)
                    list->setCurrentItem(list->topLevelItem(i));
            Click(chooser, "Button_Ok");
            return true;
        });
        script.Add("close class administration", [&] {
            QWidget* form = Modal("tClassMaintenance");
            auto* data = form != nullptr ? form->findChild<QLabel*>("Label_ClassAssignmentData") : nullptr;
            if (data == nullptr)
                return false;
            // The label is read after the chooser has closed and has to show the course's title,
            // not its path.
            assigned = data->text().toStdString();
            Click(form, "Button_Close");
            return true;
        });
        script.Add("login screen next time", [] {
            if (QApplication::activeModalWidget() != nullptr)
                return false;
            CommonSettingsRec.AuthenticationKind = 0;
            EXPECT_TRUE(DataAxs::SaveCommonSettings(CommonSettingsRec, false));
            return true;
        });
        EXPECT_EQ(script.Run(), 0);
        EXPECT_EQ(script.stuck, std::vector<std::string>{});
    }
    EXPECT_EQ(assigned, kOwnCourseTitle);
    EXPECT_TRUE(fontsTaken);
    const std::vector<std::string> opened = OpenedDocuments(commands);
    EXPECT_NE(std::find(opened.begin(), opened.end(), HelpPage(10025)), opened.end()) << ::testing::PrintToString(opened);

    std::vector<std::string> modes;
    {
        tRun run{shared.Path()};
        tScript script;
        script.Add("log in as the student", [] {
            QWidget* login = Modal("tUserLogin");
            auto* name = login != nullptr ? login->findChild<QLineEdit*>("Edit_Username") : nullptr;
            if (name == nullptr)
                return false;
            name->clear();
            QTest::keyClicks(name, "anna");
            Click(login, "Button_OK");
            return true;
        });
        script.Add("home screen", [&] {
            if (QApplication::activeModalWidget() != nullptr || MainWindow() == nullptr)
                return false;
            const tUserFileList* store = UserFileList();
            // As the course was assigned to the class and not to Anna herself, her own home screen
            // is the proof that it reaches the members.
            if (store == nullptr || store->CurrentUser() == nullptr || store->CurrentUser()->firstname != "Anna")
                return false;
            modes = TrainingModeCaptions(false);
            Shot(MainWindow(), "student_home_class");
            return !modes.empty();
        });
        EXPECT_EQ(script.Run(), 0);
        EXPECT_EQ(script.stuck, std::vector<std::string>{});
    }
    bool offered = false;
    for (const std::string& caption : modes)
        offered = offered || caption.find(kOwnCourseTitle) != std::string::npos;
    EXPECT_TRUE(offered) << ::testing::PrintToString(modes);
}

// A teacher, Anna in the class "Choir" with the teacher's own course, and Bob in no class.
void PrepareClassOfAnna(const std::string& shared)
{
    PrepareTeacher(shared, true, [](tUserFileList& store, tUserInfo* anna) {
        WriteOwnCourse(DataAxs::Folders().CommonDir + "Own.tut");
        auto bob = tUserInfo::CreateWithDetails(true);
        bob->username = "bob";
        bob->firstname = "Bob";
        bob->lastname = "Alone";
        bob->access = 1;
        // The store takes over the object and returns the one it holds, which is then saved. The
        // local pointer is empty after the move and must not be used again.
        EXPECT_TRUE(store.AddUser(std::move(bob))->Save());
        tClassList* classes = ClassList();
        // Inside the callback a failed assertion leaves only the callback. The test that called
        // this goes on and fails later at its own checks.
        ASSERT_NE(classes, nullptr);
        // The id comes from the common counter in the settings and not from a fixed number; it has
        // to be positive before the class is stored under it.
        const auto id = static_cast<std::int32_t>(DataAxs::NextCommonId(CommonSettingsRec, kCommonIdClass));
        ASSERT_GT(id, 0);
        tClassInfo choir;
        choir.SetName("Choir");
        choir.SetIds(id, -1);
        EXPECT_TRUE(choir.SetCoursePath("$$COMMON$$/Own.tut"));
        EXPECT_TRUE(classes->SaveClassRecord(choir));
        // The list is read back after the record is saved, so the list in memory agrees with the
        // file.
        EXPECT_TRUE(classes->LoadFromFile());
        // Membership is kept in the student's profile and not in the class record, so Anna has to
        // be saved as well.
        anna->LocalClasses.Add(id);
        anna->Modified = true;
        EXPECT_TRUE(anna->Save());
    });
}

// The overview's class filter lists the class's members only, and its detail
// names the class and the course; Users.csv names the class of each member.
TEST(TeacherRoad, TheClassFilterListsItsMembersAndTheDetailAndCsvNameTheClass)
{
    TempFolder shared{"teacher_class_filter"};
    PrepareClassOfAnna(shared.Path());
    TempFolder out{"teacher_class_csv"};
    // The starting value is one line long, just like the expected list. It is the search for
    // \"Student\" below that tells an unread list from a real one.
    std::vector<std::string> listed{"not read"};
    std::string detailClass = "not read";
    std::string detailCourse = "not read";
    {
        tRun run{shared.Path()};
        tScript script;
        script.Add("open user administration", [] { return TriggerLater("Menub_UserMaintenance"); });
        script.Add("the class filter", [] {
            QWidget* overview = Modal("tUserListParentForm");
            auto* combo = overview != nullptr ? overview->findChild<QComboBox*>("ComboBox_UserFilter") : nullptr;
            if (combo == nullptr)
                return false;
            // The line is found by the class's name, so its place in the filter does not matter.
            // While the name is missing, the step is tried again.
            const int at = combo->findText("Choir");
            if (at < 0)
                return false;
            combo->setCurrentIndex(at);
            // Setting the index from code does not send activated, which Qt reserves for a choice
            // by the user, so it is sent by hand.
            emit combo->activated(at);
            return true;
        });
        script.Add("read the list", [&] {
            QWidget* overview = Modal("tUserListParentForm");
            auto* grid = overview != nullptr ? overview->findChild<QTableWidget*>("DrawGrid1") : nullptr;
            if (grid == nullptr)
                return false;
            // Emptied on each try, so a repeated step does not list the rows twice.
            listed.clear();
            for (int row = 0; row < grid->rowCount(); ++row) {
                std::string line;
                for (int column = 0; column < grid->columnCount(); ++column)
                    if (const QTableWidgetItem* item = grid->item(row, column))
                        line += item->text().toStdString() + "|";
                listed.push_back(line);
            }
            // The detail labels describe the selected user, so Anna's row is selected before they
            // are read.
            if (!SelectUserRow(overview, "Student"))
                return false;
            if (auto* label = overview->findChild<QLabel*>("Label_ClassValue"))
                detailClass = label->text().toStdString();
            if (auto* label = overview->findChild<QLabel*>("Label_TutorValue"))
                detailCourse = label->text().toStdString();
            Shot(overview, "overview_class_filter");
            overview->close();
            return true;
        });
        script.Add("open the export", [] { return TriggerLater("Menub_ExportResults"); });
        script.Add("export", [&] {
            QWidget* reports = Modal("tReports");
            auto* folder = reports != nullptr ? reports->findChild<QLineEdit*>("Edit_ToFolder") : nullptr;
            if (folder == nullptr)
                return false;
            folder->setText(QString::fromStdString(out.Path()));
            // No exercise is ticked in this step, because the test reads only Users.csv.
            Click(reports, "Button_Export");
            Click(reports, "Button_Close");
            return true;
        });
        EXPECT_EQ(script.Run(), 0);
        EXPECT_EQ(script.stuck, std::vector<std::string>{});
    }
    // Bob is in no class, so a filter that let him through would give two lines here.
    ASSERT_EQ(listed.size(), 1u) << ::testing::PrintToString(listed);
    EXPECT_NE(listed[0].find("Student"), std::string::npos) << listed[0];
    EXPECT_EQ(detailClass, "Choir");
    EXPECT_NE(detailCourse.find(kOwnCourseTitle), std::string::npos) << detailCourse;

    bool wellFormed = false;
    const auto users = ReadCsv(out.Path() + "/Users.csv", &wellFormed);
    EXPECT_TRUE(wellFormed);
    std::string annasClasses = "(no line)";
    std::string bobsClasses = "(no line)";
    for (const auto& line : users)
        if (line.size() == 4 && line[0] == "anna")
            annasClasses = line[3];
        else if (line.size() == 4 && line[0] == "bob")
            bobsClasses = line[3];
    EXPECT_EQ(annasClasses, "Choir");
    // An empty field is right for Bob, while a missing line would leave \"(no line)\" and fail.
    EXPECT_EQ(bobsClasses, "");
}

// A teacher chooses a student in the overview: the export dialog offers that
// student first, not the teacher.
TEST(TeacherRoad, TheExportOffersTheStudentChosenInTheOverview)
{
    TempFolder shared{"teacher_export_choice"};
    PrepareTeacherAndStudent(shared.Path());
    std::string offered = "not read";
    {
        tRun run{shared.Path()};
        tScript script;
        script.Add("open user administration", [] { return TriggerLater("Menub_UserMaintenance"); });
        script.Add("choose Anna", [] {
            QWidget* overview = Modal("tUserListParentForm");
            if (overview == nullptr || !SelectUserRow(overview, "Student"))
                return false;
            // Closed with Anna's row still selected. The export dialog opened next has to know the
            // choice although the overview is gone.
            overview->close();
            return true;
        });
        script.Add("open the export", [] { return TriggerLater("Menub_ExportAdvanced"); });
        script.Add("read the user", [&] {
            QWidget* dialog = Modal("tExportImport");
            auto* combo = dialog != nullptr ? dialog->findChild<QComboBox*>("ComboBox_FromUser") : nullptr;
            // An empty list means that the dialog is not filled yet, so nothing is recorded until
            // it has entries.
            if (combo == nullptr || combo->count() == 0)
                return false;
            offered = combo->currentText().toStdString();
            Shot(dialog, "export_student");
            Click(dialog, "Button_Close");
            return true;
        });
        EXPECT_EQ(script.Run(), 0);
        EXPECT_EQ(script.stuck, std::vector<std::string>{});
    }
    EXPECT_EQ(offered, "Student, Anna");
}

// The teacher's own course lesson begun from the home screen, and three chords answered.
void AnswerThreeChordsOfTheOwnLesson(tScript& script, int& answered)
{
    // These steps are only queued here and run in the caller's script.Run(). A caller can
    // therefore add steps of its own after them, which then start with the lesson still running.
    script.Add("open the own course", [] { return TriggerLater("Action_Tutor_Open"); });
    script.Add("choose it", [] {
        QWidget* chooser = Modal("tCXfileChooser");
        auto* list = chooser != nullptr ? chooser->findChild<QTreeWidget*>("ListView1") : nullptr;
        if (list == nullptr)
            return false;
        bool found = false;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == kOwnCourseTitle) {
                list->setCurrentItem(list->topLevelItem(i));
                found = true;
            }
        // Without a matching row the chooser stays open, and the step searches again on the next
        // try.
        if (found)
            Click(chooser, "Button_Ok");
        return found;
    });
    script.Add("chords on the home screen", [] {
        tCantorixMain* main = MainWindow();
        if (main == nullptr || QApplication::activeModalWidget() != nullptr)
            return false;
        for (QAbstractButton* button : main->PageArea()->findChildren<QAbstractButton*>())
            if (button->property("Tag").toInt() == 1 && button->isVisible()) {
                QTest::mouseClick(button, Qt::LeftButton);
                return true;
            }
        return false;
    });
    script.Add("begin", [] {
        tCantorixMain* main = MainWindow();
        auto* begin = main != nullptr ? main->PageArea()->findChild<QAbstractButton*>("Button_Begin") : nullptr;
        if (begin == nullptr || !begin->isVisible() || QApplication::activeModalWidget() != nullptr)
            return false;
        // Put off so that the step is over before the introduction window appears; the next step
        // confirms it.
        Later([begin] { QTest::mouseClick(begin, Qt::LeftButton); });
        return true;
    });
    script.Add("begin the lesson", [] {
        QWidget* intro = Modal("tTutorLessonIntro");
        if (intro == nullptr)
            return false;
        Click(intro, "Button_Ok");
        return true;
    });
    // The reference leads to the caller's own counter, which has to live until the script has run.
    script.Add("answer three chords", [&answered] { return AnswerChords(answered, 3); });
}

// The own results while a lesson runs: the answers not yet saved are listed in
// the view of all exercises too, and the status bar counts them.
TEST(TeacherRoad, TheOwnResultsListAndCountWhatIsNotSavedYet)
{
    TempFolder shared{"teacher_unsaved"};
    PrepareTeacherAndStudent(shared.Path());
    int answered = 0;
    int oneAreaRows = -1;
    int allAreasRows = -1;
    UserRslt::tBarValues footer;
    int nameWidth = -1000;   // the exercise name's width less the width its text needs
    {
        tRun run{shared.Path()};
        // The answers are to stay unsaved even at the end, so the question on closing is answered
        // with no.
        run.host.defaultAnswer = DialogHelpers::idNo;   // nothing saved as the program closes
        tScript script;
        AnswerThreeChordsOfTheOwnLesson(script, answered);
        script.Add("open the results", [] { return TriggerLater("Action_Results"); });
        script.Add("all exercises", [&] {
            QWidget* results = Modal("tUserListParentForm");
            // The results grid (the users grid of the other modes has the same name).
            QTableView* grid = nullptr;
            // Several views share the name, so the one wanted is recognised by the type of its
            // model.
            if (results != nullptr)
                for (QTableView* view : results->findChildren<QTableView*>("DrawGrid1"))
                    if (qobject_cast<const UserRslt::tResultsModel*>(view->model()) != nullptr)
                        grid = view;
            auto* all = results != nullptr ? results->findChild<QAction*>("Action_Ex0") : nullptr;
            if (grid == nullptr || all == nullptr)
                return false;
            // Counts rows by asking the model until it returns null for one. It is called before
            // and after the change of view, so the model is fetched anew each time.
            const auto listed = [grid] {
                const auto* model = qobject_cast<const UserRslt::tResultsModel*>(grid->model());
                int rows = 0;
                while (model != nullptr && model->Result(rows) != nullptr)
                    ++rows;
                return rows;
            };
            oneAreaRows = listed();
            all->trigger();
            // Read right after the trigger, so the list has to be refilled by the time the action
            // returns.
            allAreasRows = listed();
            // Copied after switching to all exercises, so the question count checked below belongs
            // to that view.
            if (auto* score = results->findChild<UserRslt::tStatusScore*>("PaintBox1"))
                footer = score->values;
            Shot(results, "results_unsaved");
            // The window's own status bar names the exercise (the results
            // grid's status bar has a Label1 of its own, further in).
            for (QLabel* label : results->findChildren<QLabel*>("Label1"))
                if (label->parentWidget() != nullptr && label->parentWidget()->parentWidget() == results)
                    nameWidth = label->width() - label->sizeHint().width();
            // The window is closed with the lesson still open behind it; the end of the run then
            // brings the question about saving.
            results->close();
            return true;
        });
        EXPECT_EQ(script.Run(), 0);
        EXPECT_EQ(script.stuck, std::vector<std::string>{});
    }
    EXPECT_EQ(answered, 3);
    EXPECT_EQ(oneAreaRows, 1);
    // The three answers form one unsaved result, so one row is right and its three questions
    // appear in the footer.
    EXPECT_EQ(allAreasRows, 1);
    EXPECT_EQ(footer.questions, 3);
    // Zero or more means that the text fits: a label 100 wide whose text needs 90 gives 10. If the
    // label was not found, -1000 remains and fails.
    EXPECT_GE(nameWidth, 0);
}

}  // namespace

namespace {

// A result entry as the service keeps it: header and items in Base64.
std::string ServiceEntry(const tResultInfo& result)
{
    const tFileResultExtV6 items = result.GetStoredItems();
    // The entry is one block, the header followed by the items. The buffer has its full size from
    // the start because ToBytes writes into it in place.
    std::vector<std::uint8_t> bytes(kResultHeaderSize + items.size() * kResultItemSize);
    result.Header.ToBytes(bytes.data());
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i].ToBytes(bytes.data() + kResultHeaderSize + i * kResultItemSize);
    return OSCommon::EncodeBase64Bytes(bytes);
}

std::vector<std::string> GridLines(QWidget* overview)
{
    std::vector<std::string> lines;
    auto* grid = overview != nullptr ? overview->findChild<QTableWidget*>("DrawGrid1") : nullptr;
    // The loop condition also covers a missing window or grid, which gives an empty list. A cell
    // without an item leaves out its separator too.
    for (int row = 0; grid != nullptr && row < grid->rowCount(); ++row) {
        std::string line;
        for (int column = 0; column < grid->columnCount(); ++column)
            if (const QTableWidgetItem* item = grid->item(row, column))
                line += item->text().toStdString() + "|";
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

// A teacher on a second computer: her profile is linked to the school's
// account, her students live only on the service. The statistics list them
// under "All users" and "All students" with their names and their figures.
TEST(TeacherRoad, ASecondComputerListsTheStudentsOfTheServiceWithNamesAndFigures)
{
    TempFolder shared{"teacher_second_computer"};
    // No student is made on this computer, unlike in the other tests, so whatever is listed for
    // Anna has to come from the service.
    PrepareTeacher(shared.Path(), false, [](tUserFileList&, tUserInfo*) {
        tUserInfo* teacher = UserFileList()->CurrentUser();
        teacher->SetCloudAccount("school");
        teacher->SetCloudUsername("tina");
        teacher->SetCloudPassword("pw");
        teacher->SetCloudAccess(2);
        teacher->SetOption(uoEnableCloudSync, true);
        // Marks the cloud setup as already shown, since this teacher was linked before the start
        // and the script has no step for it.
        teacher->SetOption(uoCloudSetupShown, true);
        teacher->Modified = true;
        EXPECT_TRUE(teacher->Save());
    });
    tSchoolService school;
    school.cloud.AddUser("tina", "<access>2</access><firstname>Tina</firstname><lastname>Teacher</lastname>");
    school.cloud.AddUser("anna", "<access>1</access><firstname>Anna</firstname><lastname>Student</lastname>");
    // The result carries user id 0 because Anna has no profile here; it belongs to her only by
    // standing under her name on the service.
    tResultInfo practice = IntervalPractice(0);
    practice.Header.Check = practice.ComputeCheck();
    // The clock is advanced first, so the entry gets a stamp later than anything the service held
    // before.
    school.cloud.users["anna"].results.push_back(
        {Webconnect::EncodeLocalTime(practice.Header.StartTime), ServiceEntry(practice), false, ++school.cloud.clock});

    std::vector<std::string> allUsers{"not read"};
    std::vector<std::string> students{"not read"};
    {
        tRun run{shared.Path()};
        tScript script;
        // Here the line is chosen by its position: 0 is \"All users\" and 1 is \"All students\". A
        // change in the filter's order would have to be followed in the two steps below.
        const auto chooseFilter = [](int line) {
            QWidget* overview = Modal("tUserListParentForm");
            auto* combo = overview != nullptr ? overview->findChild<QComboBox*>("ComboBox_UserFilter") : nullptr;
            if (combo == nullptr)
                return false;
            combo->setCurrentIndex(line);
            // The overview has to be told as if a user had chosen; changing the index from code
            // does not send this signal.
            emit combo->activated(line);
            return true;
        };
        script.Add("open the statistics", [] { return TriggerLater("Action_UsersStatistics"); });
        script.Add("all users", [&] { return chooseFilter(0); });
        script.Add("read all users", [&] {
            QWidget* overview = Modal("tUserListParentForm");
            if (overview == nullptr)
                return false;
            allUsers = GridLines(overview);
            Shot(overview, "overview_second_computer");
            return true;
        });
        script.Add("all students", [&] { return chooseFilter(1); });
        script.Add("read all students", [&] {
            QWidget* overview = Modal("tUserListParentForm");
            if (overview == nullptr)
                return false;
            // The overview stays open between the two readings, so this also shows that switching
            // the filter drops the teacher's line again.
            students = GridLines(overview);
            overview->close();
            return true;
        });
        EXPECT_EQ(script.Run(), 0);
        EXPECT_EQ(script.stuck, std::vector<std::string>{});
    }
    EXPECT_GE(school.Count("listusers"), 1);
    // Finds the line by Anna's last name. If there is none, it returns a text that fails the
    // searches and says why.
    const auto annaLine = [](const std::vector<std::string>& lines) {
        for (const std::string& line : lines)
            if (line.find("Student") != std::string::npos)
                return line;
        return std::string("(no line of Anna)");
    };
    // Her name, and the minute she practised, from the result the service gave.
    EXPECT_NE(annaLine(allUsers).find("Student, Anna|12/"), std::string::npos) << ::testing::PrintToString(allUsers);
    EXPECT_NE(annaLine(allUsers).find("0m 59s"), std::string::npos) << ::testing::PrintToString(allUsers);
    // The teacher and Anna, each listed once although the teacher is known both here and on the
    // service.
    EXPECT_EQ(allUsers.size(), 2u) << ::testing::PrintToString(allUsers);
    // Only Anna is left, as the teacher is no student. The assertion also protects the access to
    // the first line in the message below.
    ASSERT_EQ(students.size(), 1u) << ::testing::PrintToString(students);
    EXPECT_NE(annaLine(students).find("0m 59s"), std::string::npos) << students[0];
}
