/*
 * Drives a real tTutorEditor window on an offscreen application and checks its closing, selection,
 * commands, lesson copying and layout. LoggingHost stands in for the main program and writes down
 * what the editor asks of it, so tests can compare the order of calls, while FakeDialogHost
 * supplies the answers to message boxes. Fixture opens the editor on a small course of two modules
 * and puts the global settings back afterwards. Places are written as list, module, lesson, with
 * -1 for a level not chosen.
 */
#include "courses/ui/courseeditor.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>

#include <gtest/gtest.h>

#include "core/programsettings.h"
#include "core/tests/fake_dialog_host.h"
#include "courses/tutorwindows.h"
#include "courses/ui/coursewindows.h"
#include "instruments/ui/tests/offscreen_app.h"
#include "music/tonedata.h"
#include "platform/tests/temp_folder.h"

namespace {

using namespace DialogHelpers;

// Calls that matter for order go into log; the questions are answered from the public strings,
// where an empty one means the user cancelled.
class LoggingHost final : public ICourseEditorHost {
public:
    void StoreLessonSetup(tExSetupBase&) override { log.push_back("store"); }
    // No setup changes are ever reported, so Modified is changed only by the test or by the
    // editor's own commands.
    bool TakeSetupWindowChanges() override { return false; }
    void GetToneData(tToneDataV6&) override {}
    void SetToneData(const tToneDataV6&) override {}
    bool EditCourseProperties(tTutorHeaderV6& header) override
    {
        header.Title = title;
        return !title.empty();
    }
    bool ChooseCourseToSave(std::string&) override { return false; }
    bool PublishCourse(const std::string&, bool) override { return false; }
    void CourseFileUsed(const std::string&) override {}
    bool ChooseCourseToOpen(std::string& path) override
    {
        path = open;
        return !open.empty();
    }
    bool ChooseSetupFile(std::string& path) override
    {
        path = setupFile;
        return !setupFile.empty();
    }
    void CourseClosed() override { log.push_back("closed"); }
    // A null lesson is logged too, as "no setup", so a test can see the setup page being emptied.
    void LoadLessonSetup(tTutorLesson* lesson) override { log.push_back(lesson ? "setup " + lesson->Name : "no setup"); }
    void TryLesson(tTutorLesson& lesson) override { log.push_back("try " + lesson.Name); }
    std::vector<std::pair<std::string, std::string>> RecentCourseFiles() override { return recent; }
    void EditorShown(bool shown) override { log.push_back(shown ? "shown" : "hidden"); }

    // For entries whose position does not matter; tests of the order compare log itself.
    bool Logged(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }

    std::vector<std::string> log;
    std::string title;
    std::string open;
    std::string setupFile;
    std::vector<std::pair<std::string, std::string>> recent;
};

// Lessons "<module><n>" of area list: modules A (2 lessons) and B (1).
void AddModules(tFileTutor& course, int list, int area)
{
    // Module g gets 2 - g lessons, so the result is A with A0 and A1, then B with B0.
    for (int g = 0; g < 2; ++g) {
        const std::string name(1, static_cast<char>('A' + g));
        tLessonGroup& module =
            course.GetGroupList(list).Add(std::make_unique<tLessonGroup>(name, g, static_cast<std::uint8_t>(list)));
        for (int l = 0; l < 2 - g; ++l) {
            auto lesson = std::make_unique<tTutorLesson>(area, g);
            lesson->Name = name + std::to_string(l);
            (void)module.AddLesson(std::move(lesson));
        }
    }
}

// The members' order matters: saved copies the settings before the editor can touch them, and the
// editor comes last because it holds references to toneData and host, so it is also destroyed
// first.
struct Fixture {
    Fixture(std::uint8_t grouping = 2)
    {
        tTutor& course = editor.Course();
        course.Header.Title = "Rhythm";
        // The header and the group lists each hold the grouping, and both must be set before
        // modules are added.
        course.Header.Grouping = course.Groups.Grouping = grouping;
        // With grouping 2 the modules go into list 0, otherwise into the list numbered like their
        // area, here 4.
        AddModules(course, grouping == 2 ? 0 : 4, 4);
        editor.resize(900, 600);
        editor.OpenCourseEditor(4);
        QApplication::processEvents();
        // Drops what opening the window logged, so each test starts from an empty log.
        host.log.clear();
    }
    // The window hooks are global, so they are cleared before the editor goes; otherwise a later
    // test could reach a destroyed one.
    ~Fixture()
    {
        TutorDialogs::SetWindows(nullptr);
        CourseWindowsUi::SetCourseEditor(nullptr);
        ProgramSettingsRec = saved;
    }

    tProgramSettingsRec saved = ProgramSettingsRec;
    FakeDialogHost dialogs;
    ScopedDialogHost scope{dialogs};
    tToneDataV6 toneData;
    LoggingHost host;
    tTutorEditor editor{toneData, host};
};

}  // namespace

// Follows one editor through Cancel, No and a close while hidden. The running count of boxes, 2,
// then 3, then still 3, shows which of these closes asked a question.
TEST(CourseEditor, ClosingWithChangesAsksAndCancelKeepsTheWindow)
{
    Fixture f;
    // Connects the TutorDialogs calls to the real windows, so CloseCourseEditor below reaches this
    // editor.
    CourseWindowsUi::Install();
    CourseWindowsUi::SetCourseEditor(&f.editor);
    // Set by hand, since the fixture's course has not been changed and closing is meant to ask.
    f.editor.Files().Modified = true;

    // The kernel's close question and the close box both ask; Cancel keeps all.
    f.dialogs.answers = {idCancel, idCancel};
    EXPECT_FALSE(TutorDialogs::CloseCourseEditor());
    f.editor.close();
    EXPECT_EQ(f.dialogs.boxes.size(), 2u);
    EXPECT_TRUE(f.editor.isVisible());
    EXPECT_FALSE(f.editor.Course().IsEmpty());
    EXPECT_FALSE(f.host.Logged("hidden")) << "the main window's action stays checked";

    // No forgets the changes: the course goes, the editor hides and keeps its splitter.
    f.editor.SetSplitterPercent(25);
    f.dialogs.answers = {idNo};
    EXPECT_TRUE(TutorDialogs::CloseCourseEditor());
    EXPECT_FALSE(f.editor.isVisible());
    EXPECT_TRUE(f.editor.Course().IsEmpty());
    EXPECT_TRUE(f.host.Logged("closed"));
    // Hiding has to be the last thing reported, after the course was closed.
    EXPECT_EQ(f.host.log.back(), "hidden");
    // The byte holds the percentage itself, so the 25 set above comes back unchanged.
    EXPECT_EQ(ProgramSettingsRec.Byte(kPsCourseEditorSize), 25);
    EXPECT_EQ(ProgramSettingsRec.WindowRect(CourseEditorSettings::kWindowEntry).Width(), f.editor.width());

    // A hidden editor closes without a question.
    EXPECT_TRUE(TutorDialogs::CloseCourseEditor());
    EXPECT_EQ(f.dialogs.boxes.size(), 3u);
}

// The log shows the hand-over: the lesson being left is stored before the next one is loaded. The
// first selection logs no "store" because no lesson was being edited.
TEST(CourseEditor, TheSelectedLessonIsTheOneTheSetupWindowEdits)
{
    Fixture f;
    f.editor.Select({0, 0, 0});
    EXPECT_EQ(f.host.log, (std::vector<std::string>{"setup A0"}));
    EXPECT_TRUE(f.editor.Action("Action_Lesson_TryInCantorix")->isEnabled());
    f.editor.Select({0, 0, 1});
    // Selects module B itself, not a lesson, so A1 is stored and nothing takes its place.
    f.editor.Select({0, 1, -1});
    EXPECT_EQ(f.host.log, (std::vector<std::string>{"setup A0", "store", "setup A1", "store", "no setup"}));
    EXPECT_EQ(f.editor.EditedLesson(), nullptr);
    EXPECT_FALSE(f.editor.Action("Action_Lesson_TryInCantorix")->isEnabled());

    // Trying a lesson stores its setup first.
    f.editor.Select({0, 1, 0});
    f.host.log.clear();
    f.editor.Action("Action_Lesson_TryInCantorix")->trigger();
    EXPECT_EQ(f.host.log, (std::vector<std::string>{"store", "try B0"}));

    // A deleted lesson hands the selection to the node before it.
    f.dialogs.answers = {idYes};
    f.editor.Action("Action_Lesson_Delete")->trigger();
    EXPECT_EQ(f.editor.Course().GetGroupList(0).GetGroup(1)->Count(), 0);
    // B0 was the only lesson of module B, so the node before it is the module, written {0, 1, -1}.
    EXPECT_EQ(f.editor.SelectedPlace(), (tCoursePlace{0, 1, -1}));
    EXPECT_EQ(f.editor.EditedLesson(), nullptr);
}

// Runs through the course menu on one editor, each part building on the state the last one left.
TEST(CourseEditor, CourseCommandsWorkOnTheEditedCourse)
{
    Fixture f;
    // The menu's shortcuts.
    const struct {
        const char* action;
        QKeySequence keys;
    } shortcuts[] = {
        {"Action_Tutor_Open", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"Action_Tutor_Save", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"Action_Lesson_New", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"Action_Lesson_Properties", QKeySequence(Qt::CTRL | Qt::Key_L)},
        {"Action_Lesson_MoveUp", QKeySequence(Qt::CTRL | Qt::Key_Up)},
        {"Action_Lesson_MoveDown", QKeySequence(Qt::CTRL | Qt::Key_Down)},
        {"Action_Help", QKeySequence(Qt::CTRL | Qt::Key_F1)},
    };
    for (const auto& s : shortcuts)
        EXPECT_EQ(f.editor.Action(s.action)->shortcut(), s.keys) << s.action;

    // The confirm-changes option lives in its settings byte.
    QAction* confirm = f.editor.Action("Action_Lesson_confirmChanges");
    ASSERT_TRUE(confirm->isCheckable());
    // Toggled both ways, so a byte that happened to hold the expected value already cannot pass
    // for a stored one.
    confirm->setChecked(true);
    EXPECT_EQ(ProgramSettingsRec.Byte(CourseEditorSettings::kConfirmChangesByte), 1);
    confirm->setChecked(false);
    EXPECT_EQ(ProgramSettingsRec.Byte(CourseEditorSettings::kConfirmChangesByte), 0);

    // Recent course files appear in the course menu.
    f.host.recent = {{"Basics.tut", "/data/Basics.tut"}};
    auto* menu = f.editor.findChild<QMenu*>("Menu_Tutor");
    ASSERT_NE(menu, nullptr);
    // Emitted by hand because the menu is never really opened; the recent entries are filled in at
    // this signal.
    emit menu->aboutToShow();
    QAction* first = f.editor.findChild<QAction*>("MenuRecentFile1");
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->data().toString().toStdString(), "/data/Basics.tut");
    // With one recent file the second entry exists but stays hidden.
    EXPECT_FALSE(f.editor.findChild<QAction*>("MenuRecentFile2")->isVisible());

    // Inserting a course brings its modules into the tree and refreshes the setup page.
    TempFolder temp("courseeditor");
    {
        // Made in its own block, so the course to insert exists only as a file by the time it is
        // read back.
        tTutor other;
        other.Header.Title = "Other";
        other.Header.Grouping = other.Groups.Grouping = 2;
        AddModules(other, 0, 5);
        ASSERT_TRUE(other.SaveToFile(temp.Path() + "other.tut", f.toneData));
    }
    f.editor.Select({0, 0, 0});
    f.host.open = temp.Path() + "other.tut";
    f.host.log.clear();
    f.editor.Action("Action_Tutor_InsertTutor")->trigger();
    // Two modules of its own and two inserted: the new ones follow as modules 2 and 3, so {0, 3,
    // 0} is the inserted B0.
    EXPECT_EQ(f.editor.Course().GetGroupList(0).Count(), 4);
    EXPECT_NE(f.editor.ItemAt({0, 3, 0}), nullptr) << "the tree shows the merged modules";
    // The selected lesson is still A0, and it is loaded again after the merge.
    EXPECT_EQ(f.host.log.back(), "setup A0");
    EXPECT_TRUE(f.editor.Files().Modified);

    // A new course: Cancel on the save question keeps the old one; No empties it.
    f.host.title = "Fresh";
    f.dialogs.answers = {idCancel};
    f.editor.Action("Action_Tutor_New")->trigger();
    EXPECT_EQ(f.editor.Course().Header.Title, "Rhythm");
    f.dialogs.answers = {idNo};
    f.editor.Action("Action_Tutor_New")->trigger();
    EXPECT_EQ(f.editor.Course().Header.Title, "Fresh");
    EXPECT_TRUE(f.editor.Course().IsEmpty());
    EXPECT_EQ(f.editor.findChild<QLabel*>("Label_TutorText")->text().toStdString(), "Fresh");
    EXPECT_TRUE(f.editor.findChild<QWidget*>("Panel_Info")->isVisibleTo(&f.editor)) << "an empty course says so";
}

// Uses a course by area, where the list number is the area: the lessons start in list 4 and the
// copies must appear in list 11.
TEST(CourseEditor, LessonsAreCopiedToASisterArea)
{
    Fixture f(1);
    int asked = 0;
    // Takes the place of the window that asks for the destination; returning true accepts it, and
    // asked proves it was called just once.
    f.editor.ChooseCopyDestination = [&asked](int source, std::uint8_t& destination) {
        ++asked;
        EXPECT_EQ(source, 4);
        destination = 11;
        return true;
    };
    // Only on a rhythm or melody area of a course by area.
    f.editor.Select({3, -1, -1});
    EXPECT_FALSE(f.editor.Action("Menub_CopyRhythms")->isEnabled());
    f.editor.Select({4, 1, 0});
    ASSERT_TRUE(f.editor.Action("Menub_CopyRhythms")->isEnabled());
    // Cleared first, so the flag checked at the end can only come from the copying.
    f.editor.Files().Modified = false;
    f.editor.Action("Menub_CopyRhythms")->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f.editor.Course().GetGroupList(11).Count(), 2);
    EXPECT_NE(f.editor.ItemAt({11, 1, 0}), nullptr) << "the tree shows the copies";
    // Copying leaves the selection on the source lesson instead of moving to the copies.
    EXPECT_EQ(f.editor.SelectedPlace(), (tCoursePlace{4, 1, 0}));
    EXPECT_TRUE(f.editor.Files().Modified);
}

// The area of the edited lesson decides the layout: the area 1 page is stretched over the panel,
// the area 4 page is centred at its own size.
TEST(CourseEditor, TheSetupWindowsPageFillsTheRightPanel)
{
    Fixture f;
    f.editor.resize(900, 560);
    f.editor.show();
    QWidget& panel = f.editor.RightPanel();
    // A chord lesson's page fills the panel and follows the splitter.
    tTutorLesson chords(1, 0);
    f.editor.Files().EditedLesson = &chords;
    QWidget page;
    f.editor.TakeSetupPage(page);
    f.editor.TakeSetupPage(page);   // taken again when the exercise changes: still one page
    QApplication::processEvents();
    // The page becomes the panel's child, and the count of 1 below shows that taking it twice did
    // not add it twice.
    EXPECT_EQ(page.parentWidget(), &panel);
    EXPECT_EQ(page.geometry(), panel.rect()) << "the page fills the panel";
    EXPECT_EQ(panel.layout()->count(), 1);
    const int left = panel.geometry().left();
    f.editor.SetSplitterPercent(50);
    QApplication::processEvents();
    EXPECT_GT(panel.geometry().left(), left) << "the panel follows the splitter";
    EXPECT_EQ(page.geometry(), panel.rect());
    // A rhythm lesson's page keeps its size in the middle of the panel.
    tTutorLesson rhythm(4, 0);
    f.editor.Files().EditedLesson = &rhythm;
    // Set before the page is taken again, as the centred layout has to respect this size.
    page.setFixedSize(200, 100);
    f.editor.TakeSetupPage(page);
    QApplication::processEvents();
    EXPECT_EQ(page.size(), QSize(200, 100));
    // One pixel of slack for integer halves: in a panel 675 wide a page of 200 starts at 237, so
    // its centre is 336 while the panel's is 337.
    EXPECT_LE(std::abs(page.geometry().center().x() - panel.rect().center().x()), 1);
    EXPECT_LE(std::abs(page.geometry().center().y() - panel.rect().center().y()), 1);
    f.editor.ShowSetupPanel(false);
    EXPECT_TRUE(panel.isHidden());
    // The lessons are locals declared after the fixture and die before the editor does, so its
    // pointer must not be left on one of them.
    f.editor.Files().EditedLesson = nullptr;
    page.setParent(nullptr);
}

// The setup window's answer-input bar starts at the splitter, or after the
// speed buttons while the tree is narrower than they are.
TEST(CourseEditor, TheInstrumentBarStartsAtTheSplitterOrAfterTheSpeedButtons)
{
    Fixture f;
    f.editor.resize(1000, 600);
    f.editor.show();
    QAction piano("Piano");
    f.editor.InstrumentToolbar().addAction(&piano);
    f.editor.ShowInstrumentToolbar(true);
    QWidget* bar = f.editor.findChild<QWidget*>("Toolbar_Instrument");
    QWidget* lessons = f.editor.findChild<QWidget*>("Panel_Lessons");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(lessons, nullptr);
    QWidget* splitter = f.editor.RightPanel().parentWidget()->findChild<QWidget*>("Panel_Splitter");
    ASSERT_NE(splitter, nullptr);
    // One share for each case: at 70 the splitter lies to the right of the speed buttons, at 5 the
    // tree is only about 50 of 1000 pixels wide and the buttons decide.
    for (int percent : {70, 5}) {
        f.editor.SetSplitterPercent(percent);
        QApplication::processEvents();
        // QRect::right() is the last pixel inside, so 1 is added to get the first free one, which
        // is where the bar should start.
        const int splitterRight = splitter->geometry().right() + 1;
        const int lessonsRight = lessons->geometry().right() + 1;
        EXPECT_EQ(bar->x(), std::max(splitterRight, lessonsRight)) << percent;
        EXPECT_FALSE(bar->geometry().intersects(lessons->geometry())) << percent;
        EXPECT_TRUE(bar->isVisible());
    }
    f.editor.ShowInstrumentToolbar(false);
    EXPECT_TRUE(bar->isHidden());
}

// The tree's first width comes from the stored percentage of the client
// width the window opens with; a record that never stored one opens at the
// default quarter, not at the 40-pixel floor.
TEST(CourseEditor, TheTreeOpensAtTheStoredShareOfTheWindow)
{
    // Fixture is not used here, because the settings must be in place before the editor is made;
    // they are saved and put back by hand.
    const tProgramSettingsRec saved = ProgramSettingsRec;
    struct tCase {
        int stored;
        int percent;
        int width;   // of the stored placement; 0 none
    };
    // A stored 0 means no percentage was kept and expects 25. The cases combine it and real values
    // with a missing and a present window placement.
    for (const tCase c : {tCase{0, 25, 0}, tCase{0, 25, 1000}, tCase{30, 30, 0}, tCase{13, 13, 1200}}) {
        ProgramSettingsRec.SetByte(kPsCourseEditorSize, static_cast<std::uint8_t>(c.stored));
        ProgramSettingsRec.SetWindowRect(CourseEditorSettings::kWindowEntry, {40, 40, 40 + c.width, 40 + 700, 0});
        FakeDialogHost dialogs;
        ScopedDialogHost scope{dialogs};
        tToneDataV6 toneData;
        LoggingHost host;
        tTutorEditor editor{toneData, host};
        editor.OpenCourseEditor(1);
        QApplication::processEvents();
        auto* tree = editor.findChild<QWidget*>("TreeView_LessonList");
        ASSERT_NE(tree, nullptr);
        const int client = editor.centralWidget()->width();
        // Keeps the next check meaningful: above 600 even the smallest share, 13 percent, is at
        // least 78 pixels and so clear of the 40-pixel floor.
        EXPECT_GT(client, 600) << c.stored << " " << c.width;
        // Same integer division as the expected layout: a client width of 1200 at 13 percent gives
        // 156.
        EXPECT_EQ(tree->width(), c.percent * client / 100) << c.stored << " " << c.width;
        EXPECT_EQ(editor.SplitterPercent(), c.percent) << c.stored << " " << c.width;
        editor.hide();
    }
    ProgramSettingsRec = saved;
}
