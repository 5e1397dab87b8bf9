// Course files, the course editor and user export in the running program:
// what a teacher meets when she builds, saves and hands out her own courses.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/datafolder.h"
#include "core/datelocale.h"
#include "core/results.h"
#include "core/textconv.h"
#include "core/users.h"
#include "core/userstore.h"
#include "courses/tutor.h"
#include "instruments/ui/checkradio.h"
#include "platform/format.h"
#include "platform/langtexts.h"
#include "courses/tutorlesson.h"
#include "courses/ui/courseeditor.h"
#include "setup/ui/chordpageform.h"
#include "setup/ui/melodypageform.h"
#include "setup/ui/rhythmpageform.h"
#include "shell/ui/courseeditorhost.h"
#include "users/exportimport.h"
#include "shell/ui/tests/program_script.h"

namespace {

using namespace ProgramScript;

// Triggers an entry of the course editor after this tick.
bool TriggerEditor(const char* name)
{
    // Gives false, with nothing triggered, while the editor is missing or hidden or a modal dialog
    // is open. Callers chain it after a tree click, so the selection is already made when the
    // action's enabled state is read.
    tTutorEditor* editor = CourseEditorUi::Editor();
    if (editor == nullptr || !editor->isVisible() || QApplication::activeModalWidget() != nullptr)
        return false;
    QAction* action = editor->Action(name);

    if (action == nullptr || !action->isEnabled())
        return false;
    // The call is deferred so that the script step returns first. An action that runs a modal
    // dialog would otherwise hold the step inside trigger() until the dialog closed, and no later
    // step could operate it.
    Later([action] { action->trigger(); });
    return true;
}

// The home screen's free-practice mode clicked, as the course editor is
// not offered while a course runs.
bool ChooseFreePractice()
{
    tCantorixMain* main = MainWindow();
    QWidget* panel = main != nullptr ? main->findChild<QWidget*>("Panel_TrainingMode") : nullptr;
    if (panel == nullptr || QApplication::activeModalWidget() != nullptr)
        return false;
    // The button is found by its caption in the current language, and a hidden button with the
    // same caption is passed over. The result comes from the button's state after the click, so a
    // click without effect counts as a failure.
    for (TQVRadioButton* radio : panel->findChildren<TQVRadioButton*>())
        if (radio->Caption().toStdString() == LangText(5264) && radio->isVisible()) {
            QTest::mouseClick(radio, Qt::LeftButton);
            return radio->Checked();
        }
    return false;
}

// The module-name question answered with name.
bool AnswerModuleName(const char* name)
{
    // The cast also gives null when no modal window is open or when the open one is of another
    // kind, so the answer can't go to the wrong dialog.
    auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible())
        return false;
    box->setTextValue(QString::fromUtf8(name));
    box->accept();
    return true;
}

// The tree item whose text is text, clicked as the user clicks it.
bool ClickTreeItem(const QString& text)
{
    tTutorEditor* editor = CourseEditorUi::Editor();
    if (editor == nullptr)
        return false;
    QTreeWidget& tree = editor->Tree();
    // The iterator visits each parent before its children, and the first item with the text is
    // taken. Items that share a text therefore all lead to the topmost one.
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        if ((*it)->text(0) == text) {
            // The rectangle is in viewport coordinates, so the click has to go to the viewport and
            // not to the tree widget itself. Comparing the current item afterwards tells whether
            // the click selected the item.
            const QRect rect = tree.visualItemRect(*it);
            QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, rect.center());
            return tree.currentItem() == *it;
        }
    return false;
}

// The visible option pages in the editor's right-hand panel, by class.
std::vector<std::string> VisiblePages()
{
    std::vector<std::string> pages;
    // Only direct children are looked at, because the controls nested inside a page are widgets
    // too. A child counts as visible only if its parents are visible as well, so a hidden editor
    // gives an empty list. Visible children of other classes are left out.
    if (tTutorEditor* editor = CourseEditorUi::Editor())
        for (QWidget* child : editor->RightPanel().findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isVisible())
                continue;
            else if (dynamic_cast<tChordOps*>(child) != nullptr)
                pages.push_back("chord");
            else if (dynamic_cast<tMelodyOps*>(child) != nullptr)
                pages.push_back("melody");
            else if (dynamic_cast<tRytmeOps*>(child) != nullptr)
                pages.push_back("rhythm");
    return pages;
}

// The road on which the course editor once vanished with the unsaved
// course: a second module, a new chord-progression lesson in it with its
// counts typed in, a click on the exercise-area list while the dialog is
// open, then the lessons clicked in turn. The editor keeps running, the
// lesson lands where it was made with its values, and only the clicked
// lesson's option page shows.
TEST(CourseFiles, TheCourseEditorMakesAChordProgressionLessonInTheSecondModuleAndShowsOnePage)
{
    // The user data is prepared in the folder before the program starts on it. The variables below
    // are filled by the steps through references and read after the run, so that a step only
    // gathers values and the checks stand together at the end.
    TempFolder shared{"coursefiles_editor"};
    PrepareTeacher(shared.Path(), false);
    tRun run{shared.Path()};
    run.host.defaultAnswer = DialogHelpers::idNo;   // the course is left unsaved at the end
    tScript script;
    int area = 0;
    std::vector<std::string> chordPages;
    std::vector<std::string> melodyPages;
    script.Add("free practice", [] { return ChooseFreePractice(); });
    script.Add("open the editor", [] { return TriggerLater("Action_TutorEdit"); });
    script.Add("melody lesson", [] {
        tTutorEditor* editor = CourseEditorUi::Editor();
        // The editor was opened by a deferred trigger, so this step first makes sure that it is up
        // and that no dialog covers it.
        if (editor == nullptr || !editor->isVisible() || QApplication::activeModalWidget() != nullptr)
            return false;
        // A melody lesson in the first module, so that the chord lesson follows another page.
        tLessonGroup* module = editor->Course().GetGroupList(0).GetGroup(0);
        if (module == nullptr)
            return false;
        auto lesson = std::make_unique<tTutorLesson>(9, 0);
        lesson->Name = "Melody";
        (void)module->AddLesson(std::move(lesson));
        // The lesson was added to the course behind the tree's back; without this call the tree
        // has no item for it to click later.
        editor->FillTree();
        return true;
    });
    script.Add("second module", [] {
        tTutorEditor* editor = CourseEditorUi::Editor();
        // At this point the course has exactly one module. Its name isn't known to the test, so
        // the text is read from the tree and handed back to the click helper.
        return editor != nullptr && editor->Tree().topLevelItemCount() == 1 &&
               ClickTreeItem(editor->Tree().topLevelItem(0)->text(0)) && TriggerEditor("Action_LessonGroup_New");
    });
    script.Add("second name", [] { return AnswerModuleName("Cadences"); });
    script.Add("new lesson", [] { return ClickTreeItem("Cadences") && TriggerEditor("Action_Lesson_New"); });
    script.Add("lesson properties", [&area] {
        QWidget* dialog = Modal("tEditTutorLevel");
        if (dialog == nullptr)
            return false;
        auto* areas = dialog->findChild<QComboBox*>("ComboBox_ExerciseArea");
        // The area is chosen by its displayed name, and its number is kept from the item data for
        // comparison with the stored lesson. The null test in the loop condition covers a missing
        // list, in which case area stays 0 and the check after the run fails.
        for (int i = 0; areas != nullptr && i < areas->count(); ++i)
            if (areas->itemText(i).contains("progression", Qt::CaseInsensitive)) {
                areas->setCurrentIndex(i);
                area = areas->itemData(i).toInt();
            }
        const std::pair<const char*, int> counts[] = {
            {"Edit_Questions", 30}, {"Edit_Supplemental", 20}, {"Edit_UpLevel", 10}, {"Edit_DownLevel", 1}};
        for (const auto& [name, value] : counts)
            if (auto* spin = dialog->findChild<QSpinBox*>(name)) {
                // Selecting everything makes the typed digits replace the old value: typing 30
                // over a 5 gives 30, not 530 or 305. interpretText() then takes over the typed
                // text at once, without waiting for the field to lose the focus.
                spin->selectAll();
                QTest::keyClicks(spin, QString::number(value));
                spin->interpretText();
            }
        Shot(dialog, "lessonproperties");
        // The step ends with the list still open and the next one closes it, so the dialog has to
        // live through event processing in that state.
        QTest::mouseClick(areas, Qt::LeftButton);   // the list drops down
        return true;
    });
    script.Add("close the list and confirm", [] {
        QWidget* dialog = Modal("tEditTutorLevel");
        if (dialog == nullptr)
            return false;
        // An open popup would stand between the click and the button, so it is closed before OK is
        // pressed.
        if (auto* areas = dialog->findChild<QComboBox*>("ComboBox_ExerciseArea"))
            areas->hidePopup();
        Click(dialog, "Button_Ok");
        return true;
    });
    script.Add("chord lesson shows", [&chordPages] {
        tTutorEditor* editor = CourseEditorUi::Editor();
        // The edited lesson is tested as well as the dialog, since the pages are worth recording
        // only once the editor has taken up the new lesson.
        if (editor == nullptr || QApplication::activeModalWidget() != nullptr || editor->EditedLesson() == nullptr)
            return false;
        chordPages = VisiblePages();
        Shot(editor, "courseeditor_chord");
        return true;
    });
    script.Add("lesson properties again", [] { return TriggerEditor("Action_Lesson_Properties"); });
    script.Add("counts again", [] {
        QWidget* dialog = Modal("tEditTutorLevel");
        if (dialog == nullptr)
            return false;
        // The same values are typed a second time, so the expected counts stay valid while the
        // dialog runs on a lesson that already exists.
        const std::pair<const char*, int> counts[] = {
            {"Edit_Questions", 30}, {"Edit_Supplemental", 20}, {"Edit_UpLevel", 10}, {"Edit_DownLevel", 1}};
        for (const auto& [name, value] : counts)
            if (auto* spin = dialog->findChild<QSpinBox*>(name)) {
                spin->selectAll();
                QTest::keyClicks(spin, QString::number(value));
                spin->interpretText();
            }
        QTest::mouseClick(dialog->findChild<QComboBox*>("ComboBox_ExerciseArea"), Qt::LeftButton);
        if (auto* target = dialog->findChild<QComboBox*>("ComboBox_GotoLessonIfBelow"))
            QTest::mouseClick(target, Qt::LeftButton);
        Shot(dialog, "lessonproperties_again");
        return true;
    });
    script.Add("confirm again", [] {
        QWidget* dialog = Modal("tEditTutorLevel");
        if (dialog == nullptr)
            return false;
        // Two lists were clicked in the step before, so every combo box of the dialog is closed
        // here.
        for (QComboBox* combo : dialog->findChildren<QComboBox*>())
            combo->hidePopup();
        Click(dialog, "Button_Ok");
        return true;
    });
    script.Add("melody lesson clicked", [&melodyPages] {
        if (!ClickTreeItem("Melody"))
            return false;
        // Pending events are handled first, so that a page shown or hidden by way of the event
        // loop is counted in its final state.
        QApplication::processEvents();
        melodyPages = VisiblePages();
        Shot(CourseEditorUi::Editor(), "courseeditor_melody");
        return true;
    });
    script.Add("chord lesson clicked again", [] {
        tTutorEditor* editor = CourseEditorUi::Editor();
        // The new lesson was given no name, so it is found by its position as the first child of
        // the second module, and whatever text the tree shows for it is used.
        return editor != nullptr && editor->Tree().topLevelItemCount() == 2 &&
               ClickTreeItem(editor->Tree().topLevelItem(1)->child(0)->text(0));
    });
    // The value -1 marks a result that was never read, which keeps it apart from a real count of
    // 0.
    int lessons = -1;
    int questions = -1;
    int supplemental = -1;
    int lessonArea = -1;
    script.Add("lesson kept", [&] {
        tTutorEditor* editor = CourseEditorUi::Editor();
        if (editor == nullptr)
            return false;
        // Index 1 is the module added during the test. Finding the lesson here shows that it was
        // stored where the user made it and not in the first module beside the melody lesson.
        const tLessonGroup* module = editor->Course().GetGroupList(0).GetGroup(1);
        lessons = module ? module->Count() : -1;
        if (const tTutorLesson* lesson = module && module->Count() > 0 ? module->GetLesson(0) : nullptr) {
            questions = lesson->RequiredCount;
            supplemental = lesson->ExtraCount;
            lessonArea = lesson->GetExerciseType();
        }
        // Closing is part of the step's result. The course has changes, and the default answer set
        // above is No, so nothing is saved.
        return CourseEditorUi::Close();
    });
    EXPECT_EQ(script.Run(), 0);
    EXPECT_TRUE(script.finished);
    EXPECT_EQ(script.stuck, std::vector<std::string>{});
    EXPECT_EQ(script.leftOpen, std::vector<std::string>{});
    EXPECT_GT(area, 0);
    EXPECT_EQ(lessons, 1);
    // The stored area must equal the number behind the list entry that was picked, which ties the
    // dialog's choice to the lesson without fixing the number in the test.
    EXPECT_EQ(lessonArea, area);
    EXPECT_EQ(questions, 30);
    EXPECT_EQ(supplemental, 20);
    // Comparing whole lists checks two things at once: the right page is visible, and no page of
    // the other lesson is left beside it.
    EXPECT_EQ(chordPages, std::vector<std::string>{"chord"});
    EXPECT_EQ(melodyPages, std::vector<std::string>{"melody"});
}

// The new-lesson page as a teacher meets it: it offers the course's lessons
// of the area to copy the setup from and the selected lesson's module and
// place, Browse opens the setup file chooser, and the lesson goes where the
// page says (here before the selected lesson, with no setup copied).
TEST(CourseFiles, TheNewLessonPageOffersTheCoursesLessonsAndBrowsesForASetupFile)
{
    // The copy index starts at -1, which is also what an empty combo box reports, so a missing
    // choice can't pass for a valid one.
    TempFolder shared{"coursefiles_newlesson"};
    PrepareTeacher(shared.Path(), false);
    tRun run{shared.Path()};
    run.host.defaultAnswer = DialogHelpers::idNo;   // the course is left unsaved at the end
    tScript script;
    std::vector<std::string> copyItems, modules, places;
    int copied = -1;
    bool chooserShown = false;
    script.Add("free practice", [] { return ChooseFreePractice(); });
    script.Add("open the editor", [] { return TriggerLater("Action_TutorEdit"); });
    script.Add("melody lesson", [] {
        tTutorEditor* editor = CourseEditorUi::Editor();
        if (editor == nullptr || !editor->isVisible() || QApplication::activeModalWidget() != nullptr)
            return false;
        tLessonGroup* module = editor->Course().GetGroupList(0).GetGroup(0);
        if (module == nullptr)
            return false;
        auto lesson = std::make_unique<tTutorLesson>(9, 0);
        lesson->Name = "Melody";
        (void)module->AddLesson(std::move(lesson));
        editor->FillTree();
        return true;
    });
    // The lesson is clicked here, not its module. The page takes its suggestions for the source,
    // the module and the place from that selection.
    script.Add("new lesson", [] { return ClickTreeItem("Melody") && TriggerEditor("Action_Lesson_New"); });
    script.Add("the new-lesson page", [&] {
        QWidget* dialog = Modal("tEditTutorLevel");
        if (dialog == nullptr)
            return false;
        // A combo box that isn't found gives an empty list, so the size checks after the run
        // report it instead of the step stopping on a null pointer.
        const auto items = [dialog](const char* name) {
            std::vector<std::string> texts;
            if (auto* box = dialog->findChild<QComboBox*>(name))
                for (int i = 0; i < box->count(); ++i)
                    texts.push_back(box->itemText(i).toStdString());
            return texts;
        };
        // The lists and the preselected entry are read before anything in the dialog is touched,
        // so they show what the page offers by itself.
        copyItems = items("ComboBox_CopyFromLesson");
        modules = items("ComboBox_InsertIntoLessonGroup");
        places = items("ComboBox_RelativeToLesson");
        if (auto* copy = dialog->findChild<QComboBox*>("ComboBox_CopyFromLesson"))
            copied = copy->currentIndex();
        if (auto* pages = dialog->findChild<QTabWidget*>("PageControl1"))
            pages->setCurrentIndex(1);
        Shot(dialog, "newlesson_page");
        // Browse brings up a second modal window above this one. The click is deferred so that
        // this step can end and the next one can find the chooser.
        Later([dialog] { Click(dialog, "Button_Browse"); });
        return true;
    });
    script.Add("the setup file chooser", [&chooserShown] {
        QWidget* chooser = Modal("tCXfileChooser");
        if (chooser == nullptr)
            return false;
        chooserShown = true;
        // Cancelling brings the new-lesson page back with no file chosen, and the script goes on
        // in the same dialog.
        Click(chooser, "Button_Cancel");
        return true;
    });
    script.Add("no setup, before the lesson", [] {
        QWidget* dialog = Modal("tEditTutorLevel");
        if (dialog == nullptr)
            return false;
        // Entry 0 is the text that stands before the course's lessons. Choosing it replaces the
        // preselected lesson, so the new one starts without a copied setup.
        if (auto* copy = dialog->findChild<QComboBox*>("ComboBox_CopyFromLesson"))
            copy->setCurrentIndex(0);
        if (auto* before = dialog->findChild<QAbstractButton*>("RadioButton_InsertBefore"))
            before->click();
        Click(dialog, "Button_Ok");
        return true;
    });
    std::vector<std::string> order;
    script.Add("lesson placed", [&order] {
        tTutorEditor* editor = CourseEditorUi::Editor();
        if (editor == nullptr || QApplication::activeModalWidget() != nullptr)
            return false;
        // The names are gathered in module order, which makes the position of the new lesson
        // directly comparable.
        if (const tLessonGroup* module = editor->Course().GetGroupList(0).GetGroup(0))
            for (int l = 0; l < module->Count(); ++l)
                order.push_back(module->GetLesson(l)->Name);
        return CourseEditorUi::Close();
    });
    EXPECT_EQ(script.Run(), 0);
    EXPECT_TRUE(script.finished);
    EXPECT_EQ(script.stuck, std::vector<std::string>{});
    EXPECT_EQ(script.leftOpen, std::vector<std::string>{});
    // One fixed entry and the single melody lesson make two. The assertion stops the test here
    // because the next lines index both entries.
    ASSERT_EQ(copyItems.size(), 2u) << ::testing::PrintToString(copyItems);
    EXPECT_EQ(copyItems[0], LangText(6213));
    EXPECT_NE(copyItems[1].find("Melody"), std::string::npos) << copyItems[1];
    EXPECT_EQ(copied, 1) << "the selected lesson's setup is offered first";
    EXPECT_EQ(modules.size(), 1u);
    ASSERT_EQ(places.size(), 1u);
    EXPECT_NE(places[0].find("Melody"), std::string::npos);
    EXPECT_TRUE(chooserShown);
    // The empty name comes first because the new lesson was never named and was placed before the
    // selected one.
    EXPECT_EQ(order, (std::vector<std::string>{"", "Melody"})) << "the new lesson, unnamed, before Melody";
}

// The visible recent-course entries of the main window's File menu.
std::vector<std::string> RecentCourseEntries()
{
    std::vector<std::string> entries;
    if (tCantorixMain* main = MainWindow())
        for (QAction* action : main->findChildren<QAction*>())
            if (action->objectName().startsWith("MenuRecentFile") && action->isVisible())
                entries.push_back(action->toolTip().toStdString());
    return entries;
}

// The item of the course chooser's list whose title is title, selected as a click does.
bool SelectChooserItem(QWidget* chooser, const QString& title)
{
    auto* list = chooser != nullptr ? chooser->findChild<QTreeWidget*>("ListView1") : nullptr;
    // A null chooser gives a null list, and the loop then doesn't run. Only top-level rows are
    // compared, by their first column.
    for (int i = 0; list != nullptr && i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == title) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(i)).center());
            return list->currentItem() == list->topLevelItem(i);
        }
    return false;
}

// A new course saved with Save As, the chooser confirmed as it comes up:
// the course goes into the course folder (the program's working folder
// stays clean). Opened again from File > Open Course, the File menu lists
// it once, and the home screen names it as the user's own course.
TEST(CourseFiles, ANewCourseSavedAsGoesToTheCourseFolderAndIsListedOnceWhenOpened)
{
    TempFolder shared{"coursefiles_saveas"};
    TempFolder working{"coursefiles_cwd"};
    // The working folder belongs to the whole process, so the old one is remembered. The program
    // then runs in an empty folder, where a file written by a relative path would show up.
    const std::filesystem::path started = std::filesystem::current_path();
    std::filesystem::current_path(working.Path());
    PrepareTeacher(shared.Path(), false);
    tRun run{shared.Path()};
    run.host.defaultAnswer = DialogHelpers::idYes;
    const QString title = "Cadences for the choir";
    std::string goTo;
    std::string saved;
    std::vector<std::string> recent;
    std::vector<std::string> captions;
    tScript script;
    script.Add("free practice", [] { return ChooseFreePractice(); });
    script.Add("open the editor", [] { return TriggerLater("Action_TutorEdit"); });
    script.Add("a course", [&title] {
        tTutorEditor* editor = CourseEditorUi::Editor();
        if (editor == nullptr || !editor->isVisible() || QApplication::activeModalWidget() != nullptr)
            return false;
        tTutor& course = editor->Course();
        course.Header.Title = title.toStdString();
        tLessonGroup* module = course.GetGroupList(0).GetGroup(0);
        if (module == nullptr)
            return false;
        auto lesson = std::make_unique<tTutorLesson>(1, 0);
        lesson->Name = "Triads";
        // The course gets a title, a module with a named lesson and a question count directly in
        // the model. The title is what the later steps search for in the chooser and on the home
        // screen.
        lesson->RequiredCount = 10;
        (void)module->AddLesson(std::move(lesson));
        editor->FillTree();
        return true;
    });
    script.Add("save as", [] { return TriggerEditor("Action_Tutor_SaveAs"); });
    script.Add("chooser confirmed", [&goTo] {
        QWidget* chooser = Modal("tCXfileChooser");
        if (chooser == nullptr)
            return false;
        // The chooser's folder is recorded as it comes up, before OK, to show that the dialog
        // offers one without the user picking it.
        if (auto* folders = chooser->findChild<QComboBox*>("ComboBox_DefaultFolders"))
            goTo = folders->currentText().toStdString();
        Shot(chooser, "chooser_saveas");
        Click(chooser, "Button_Ok");
        return true;
    });
    std::string common;
    script.Add("saved", [&saved, &common] {
        tTutorEditor* editor = CourseEditorUi::Editor();
        // The Modified flag has to be clear before the file name is read; a closed chooser alone
        // doesn't show that the course was written.
        if (editor == nullptr || QApplication::activeModalWidget() != nullptr || editor->Files().Modified)
            return false;
        // The stored name may contain path macros, so it is expanded to a real path before the
        // file system is asked about it. Both paths are taken before the editor closes.
        saved = DataAxs::ExpandPathMacros(editor->Course().GetFileName());
        common = DataAxs::Folders().CommonDir;
        return CourseEditorUi::Close();
    });
    script.Add("open course", [] {
        QAction* open = CommonAction("Action_Tutor_Open");
        // Opening a course waits for the editor to be closed, since the next chooser is meant to
        // belong to the main window.
        if (open == nullptr || QApplication::activeModalWidget() != nullptr || CourseEditorUi::IsOpen())
            return false;
        Later([open] { open->trigger(); });
        return true;
    });
    script.Add("course chosen", [&title] {
        QWidget* chooser = Modal("tCXfileChooser");
        // The row must really be selected before OK is clicked; otherwise the chooser could be
        // confirmed with another course.
        if (chooser == nullptr || !SelectChooserItem(chooser, title))
            return false;
        Shot(chooser, "chooser_open");
        Click(chooser, "Button_Ok");
        return true;
    });
    script.Add("menu and home screen", [&] {
        if (QApplication::activeModalWidget() != nullptr)
            return false;
        recent = RecentCourseEntries();
        captions = TrainingModeCaptions(true);
        Shot(MainWindow(), "home_own_course");
        return true;
    });
    EXPECT_EQ(script.Run(), 0);
    // The old folder is restored directly after the run, ahead of the first ASSERT, because a
    // failing ASSERT leaves the function and would pass the temporary folder on to the following
    // tests.
    std::filesystem::current_path(started);
    EXPECT_TRUE(script.finished);
    EXPECT_EQ(script.stuck, std::vector<std::string>{});
    EXPECT_EQ(script.leftOpen, std::vector<std::string>{});
    EXPECT_FALSE(goTo.empty());
    EXPECT_TRUE(std::filesystem::is_empty(working.Path())) << "saved in the working folder";
    ASSERT_FALSE(saved.empty());
    EXPECT_TRUE(std::filesystem::path(saved).is_absolute()) << saved;
    EXPECT_TRUE(std::filesystem::exists(saved)) << saved;
    // parent_path() only drops a final separator: "/a/b/" gives "/a/b", which is also the parent
    // of "/a/b/c". A folder written with a separator at its end thus compares equal to the parent
    // of a file in it.
    EXPECT_EQ(std::filesystem::path(saved).parent_path().lexically_normal(),
              std::filesystem::path(common).parent_path().lexically_normal());
    EXPECT_EQ(recent.size(), 1u) << ::testing::PrintToString(recent);
    const std::string format = LangText(5262);
    // Only the part of the language text before the placeholder is kept, as the rest depends on
    // the title. A caption counts when it starts with this part and contains the title, and
    // exactly one may do so.
    const std::string own = format.substr(0, format.find("%s"));
    EXPECT_EQ(std::count_if(captions.begin(), captions.end(),
                            [&](const std::string& c) {
                                return c.starts_with(own) && c.find(title.toStdString()) != std::string::npos;
                            }),
              1)
        << ::testing::PrintToString(captions);
    for (const std::string& caption : captions)
        EXPECT_EQ(caption.find("setup"), std::string::npos) << caption;
}

// The entry of a user combo that shows text, chosen as the user picks it.
bool ChooseUserEntry(QComboBox* combo, const QString& text)
{
    // Passing MatchContains alone makes the search ignore case and accept part of an entry, so
    // "Student" finds a longer display name. The first hit wins. A null combo gives -1, which ends
    // the function before the pointer is used.
    const int at = combo != nullptr ? combo->findText(text, Qt::MatchContains) : -1;
    if (at < 0 || !combo->isEnabled())
        return false;
    combo->setCurrentIndex(at);
    return true;
}

// The teacher exports her student from Results > Export (advanced): the
// archive holds the student's profile and results. Imported again, the
// target is the user the archive belongs to, not the teacher: the
// student's results come back, no "names differ" question is asked.
TEST(CourseFiles, ATeacherExportsAStudentAndTheImportGoesBackToThatStudent)
{
    TempFolder shared{"coursefiles_export"};
    TempFolder out{"coursefiles_export_out"};
    // The student gets one practice result before the program starts, so there is something for
    // the archive to carry.
    PrepareTeacher(shared.Path(), true, [](tUserFileList&, tUserInfo* anna) {
        EXPECT_TRUE(tResultFileList::AppendResult(IntervalPractice(anna->userID)));
    });
    const std::string archive = out.Path("Anna Student.cxz");
    tRun run{shared.Path()};
    run.host.defaultAnswer = DialogHelpers::idYes;
    bool fromEnabled = false;
    bool toEnabled = false;
    std::string importTarget;
    std::string annaResults;
    std::string teacherResults;
    std::uintmax_t teacherSize = 0;
    bool exportOffered = false;
    bool importOffered = false;
    tScript script;
    script.Add("export advanced", [&] {
        QAction* action = CommonAction("Menub_ExportAdvanced");
        // The action is looked up among the common form's actions first, and only if it isn't
        // there among those of the main window.
        if (tCantorixMain* main = MainWindow(); action == nullptr && main != nullptr)
            action = main->findChild<QAction*>("Menub_ExportAdvanced");
        if (action == nullptr || QApplication::activeModalWidget() != nullptr)
            return false;
        // The answer for the file dialog is queued before the action runs, since the dialog asks
        // for it while this script is waiting.
        run.host.fileAnswers.push_back({archive});
        // Whether the entry was offered is recorded before triggering, because trigger() works on
        // an action that is not visible in any menu.
        exportOffered = action->isVisible() && action->isEnabled();
        Later([action] { action->trigger(); });
        return true;
    });
    script.Add("the student exported", [&] {
        QWidget* dialog = Modal("tExportImport");
        if (dialog == nullptr)
            return false;
        auto* from = dialog->findChild<QComboBox*>("ComboBox_FromUser");
        // The enabled state is stored before the choice is made, so a locked list shows up as its
        // own failed check as well as a step that can't go on.
        fromEnabled = from != nullptr && from->isEnabled();
        if (!ChooseUserEntry(from, "Student"))
            return false;
        Shot(dialog, "export_student");
        Click(dialog, "Button_Export");
        Click(dialog, "Button_Close");
        return true;
    });
    script.Add("her results gone", [&] {
        if (QApplication::activeModalWidget() != nullptr)
            return false;
        const tUserFileList* store = UserFileList();
        const tUserInfo* anna = store != nullptr ? store->FindUserByName("anna", true) : nullptr;
        if (anna == nullptr)
            return false;
        annaResults = DataAxs::GetResultFilePath(anna->userID);
        teacherResults = DataAxs::GetResultFilePath(store->CurrentUser()->userID);
        // Deleting the student's results between export and import means that the file can exist
        // afterwards only if the import wrote it. The error code overload keeps a failed removal
        // from throwing inside the step.
        std::error_code error;
        std::filesystem::remove(annaResults, error);
        // A teacher without a results file counts as size 0, and the same rule is used after the
        // import, so the two sizes can be compared in either case.
        teacherSize = std::filesystem::exists(teacherResults) ? std::filesystem::file_size(teacherResults) : 0;
        return true;
    });
    script.Add("import", [&] {
        QAction* action = CommonAction("Menub_ImportUser");
        if (tCantorixMain* main = MainWindow(); action == nullptr && main != nullptr)
            action = main->findChild<QAction*>("Menub_ImportUser");
        if (action == nullptr || QApplication::activeModalWidget() != nullptr)
            return false;
        run.host.fileAnswers.push_back({archive});
        importOffered = action->isVisible() && action->isEnabled();
        Later([action] { action->trigger(); });
        return true;
    });
    script.Add("into the student", [&] {
        QWidget* dialog = Modal("tExportImport");
        if (dialog == nullptr)
            return false;
        Click(dialog, "SpeedButton2");   // the file comes from the chooser
        auto* to = dialog->findChild<QComboBox*>("ComboBox2");
        toEnabled = to != nullptr && to->isEnabled();
        // The target is read after the archive is loaded and before Import is clicked. It is
        // therefore the program's own suggestion, as the test never chooses a user here.
        importTarget = to != nullptr ? to->currentText().toStdString() : std::string();
        Shot(dialog, "import_student");
        Click(dialog, "Button_Import");
        Click(dialog, "Button_Close");
        return true;
    });
    // Message boxes are counted from here, so the last loop looks only at those that came up
    // during the script.
    const std::size_t before = run.host.boxes.size();
    EXPECT_EQ(script.Run(), 0);
    EXPECT_TRUE(script.finished);
    EXPECT_EQ(script.stuck, std::vector<std::string>{});
    EXPECT_EQ(script.leftOpen, std::vector<std::string>{});
    EXPECT_TRUE(exportOffered);
    EXPECT_TRUE(importOffered);
    EXPECT_TRUE(fromEnabled);
    EXPECT_TRUE(toEnabled);

    // The archive is also read directly, apart from the dialogs, to show that it names the student
    // as its user and contains results.
    ExpImp::tImportArchive read;
    ASSERT_TRUE(ExpImp::ReadImportArchive(archive, read));
    const std::unique_ptr<tUserInfo> exported = ExpImp::ImportedUser(read);
    ASSERT_NE(exported, nullptr);
    EXPECT_EQ(OSCommon::CompareTextNoCase(exported->username, "anna"), 0) << exported->username;
    EXPECT_TRUE(read.hasResults);
    EXPECT_NE(importTarget.find("Student"), std::string::npos) << importTarget;
    // Her results file is back; the teacher got none of them.
    EXPECT_TRUE(std::filesystem::exists(annaResults)) << annaResults;
    const std::uintmax_t teacherAfter =
        std::filesystem::exists(teacherResults) ? std::filesystem::file_size(teacherResults) : 0;
    // An import that went to the teacher would have changed this size, even if the student's file
    // had come back too.
    EXPECT_EQ(teacherAfter, teacherSize);
    // A question about differing names would quote the student's display name, so no box of the
    // run may contain it in quotation marks.
    for (std::size_t i = before; i < run.host.boxes.size(); ++i)
        EXPECT_EQ(run.host.boxes[i].message.find("\"Anna Student\""), std::string::npos) << run.host.boxes[i].message;
}

// The same road with the course grouped by exercise area, where the
// tree's top level is the list of exercise areas: the new lesson moves to
// its area's list, and clicking every area and lesson in turn keeps the
// editor running with one page shown.
TEST(CourseFiles, TheCourseEditorGroupedByAreaTakesTheNewLessonIntoItsAreaAndSurvivesClicksOnTheAreaList)
{
    TempFolder shared{"coursefiles_areas"};
    PrepareTeacher(shared.Path(), false);
    tRun run{shared.Path()};
    run.host.defaultAnswer = DialogHelpers::idNo;
    tScript script;
    int area = 0;
    std::vector<std::vector<std::string>> pagesPerClick;
    script.Add("free practice", [] { return ChooseFreePractice(); });
    script.Add("open the editor", [] { return TriggerLater("Action_TutorEdit"); });
    script.Add("grouped by area", [] {
        tTutorEditor* editor = CourseEditorUi::Editor();
        if (editor == nullptr || !editor->isVisible() || QApplication::activeModalWidget() != nullptr)
            return false;
        tTutor& course = editor->Course();
        // Both copies of the grouping are set before list 9 is fetched. The first module is made
        // by the test here, in the list of the melody lesson's area.
        course.Header.Grouping = course.Groups.Grouping = 1;
        tLessonGroup& module = course.GetGroupList(9).Add(std::make_unique<tLessonGroup>("Melodies", 0, 9));
        auto lesson = std::make_unique<tTutorLesson>(9, 0);
        lesson->Name = "Melody";
        (void)module.AddLesson(std::move(lesson));
        editor->FillTree();
        return true;
    });
    // The new module is created from the selected melody module, so the lesson begins in one area
    // and is given another in its properties.
    script.Add("second module", [] { return ClickTreeItem("Melodies") && TriggerEditor("Action_LessonGroup_New"); });
    script.Add("second name", [] { return AnswerModuleName("Cadences"); });
    script.Add("new lesson", [] { return ClickTreeItem("Cadences") && TriggerEditor("Action_Lesson_New"); });
    script.Add("lesson properties", [&area] {
        QWidget* dialog = Modal("tEditTutorLevel");
        if (dialog == nullptr)
            return false;
        auto* areas = dialog->findChild<QComboBox*>("ComboBox_ExerciseArea");
        for (int i = 0; areas != nullptr && i < areas->count(); ++i)
            if (areas->itemText(i).contains("progression", Qt::CaseInsensitive)) {
                areas->setCurrentIndex(i);
                area = areas->itemData(i).toInt();
            }
        const std::pair<const char*, int> counts[] = {
            {"Edit_Questions", 30}, {"Edit_Supplemental", 20}, {"Edit_UpLevel", 10}, {"Edit_DownLevel", 1}};
        for (const auto& [name, value] : counts)
            if (auto* spin = dialog->findChild<QSpinBox*>(name)) {
                spin->selectAll();
                QTest::keyClicks(spin, QString::number(value));
                spin->interpretText();
            }
        // As in the test before, the list is left open when the step ends, here with the course
        // grouped by area.
        QTest::mouseClick(areas, Qt::LeftButton);
        return true;
    });
    script.Add("confirm", [] {
        QWidget* dialog = Modal("tEditTutorLevel");
        if (dialog == nullptr)
            return false;
        for (QComboBox* combo : dialog->findChildren<QComboBox*>())
            combo->hidePopup();
        Click(dialog, "Button_Ok");
        return true;
    });
    script.Add("every item clicked", [&pagesPerClick] {
        tTutorEditor* editor = CourseEditorUi::Editor();
        if (editor == nullptr || QApplication::activeModalWidget() != nullptr)
            return false;
        std::vector<QString> texts;
        // All texts are copied before the first click. A click may make the editor change its
        // tree, and an iterator kept across it could then point to an item that is gone.
        for (QTreeWidgetItemIterator it(&editor->Tree()); *it; ++it)
            texts.push_back((*it)->text(0));
        for (const QString& text : texts) {
            // An item that can't be selected by a click adds no entry, so the number of entries is
            // the number of clicks that landed.
            if (!ClickTreeItem(text))
                continue;
            QApplication::processEvents();
            pagesPerClick.push_back(VisiblePages());
        }
        Shot(editor, "courseeditor_areas");
        return true;
    });
    int questions = -1;
    int supplemental = -1;
    script.Add("lesson kept", [&] {
        tTutorEditor* editor = CourseEditorUi::Editor();
        if (editor == nullptr)
            return false;
        // The list index is asked for by area number, so the search covers only the list where the
        // lesson should now be. If it stayed elsewhere, both counts keep their -1 and the checks
        // fail.
        const tTutorGroupList& list = editor->Course().GetGroupList(editor->Course().ListOfArea(area));
        for (int g = 0; g < list.Count(); ++g)
            for (int l = 0; l < list.GetGroup(g)->Count(); ++l)
                if (const tTutorLesson* lesson = list.GetGroup(g)->GetLesson(l); lesson->GetExerciseType() == area) {
                    questions = lesson->RequiredCount;
                    supplemental = lesson->ExtraCount;
                }
        return CourseEditorUi::Close();
    });
    EXPECT_EQ(script.Run(), 0);
    EXPECT_TRUE(script.finished);
    EXPECT_EQ(script.stuck, std::vector<std::string>{});
    EXPECT_EQ(script.leftOpen, std::vector<std::string>{});
    EXPECT_GT(area, 0);
    EXPECT_EQ(questions, 30);
    EXPECT_EQ(supplemental, 20);
    // A minimum number of clicks is required because the loop below would pass on an empty list
    // without having tested anything.
    EXPECT_GE(pagesPerClick.size(), 5u);
    // An item may show no page at all, so the limit is at most one; two would mean that an earlier
    // lesson's page stayed visible.
    for (const auto& pages : pagesPerClick)
        EXPECT_LE(pages.size(), 1u) << ::testing::PrintToString(pages);
}

}  // namespace
