// The course windows offscreen: what a fault would show in a property.

#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include "core/coursestates.h"
#include "core/globaltexts.h"
#include "setups/exsetups.h"
#include "core/tests/fake_dialog_host.h"
#include "core/users.h"
#include "courses/tutor.h"
#include "music/tonedata.h"
#include "music/voicelists.h"
#include "courses/ui/courseeditor.h"
#include "courses/ui/courseheaderedit.h"
#include "courses/ui/endlessondialog.h"
#include "courses/ui/lessonpropertiesdialog.h"
#include "courses/ui/lessonintrowindow.h"
#include "courses/ui/coursewindows.h"
#include "exercises/exbase.h"
#include "exercises/kernel.h"
#include "exercises/tests/harness.h"
#include "instruments/ui/staff.h"
#include "instruments/ui/tests/offscreen_app.h"
#include "platform/langtexts.h"

namespace {

// One object answers for both interfaces, so the tests pass it twice when they build the
// introduction: once as the kernel and once as the source of examples. Most calls do nothing; what
// a test needs to see is recorded in the public fields.
class FakeKernel final : public ILessonIntroKernel, public ILessonExamples {
public:
    int CurrentExerciseNumber() override { return 9; }
    void InitExercise(int) override {}
    void SavePendingResults() override {}
    void ResetCurrentExercise() override {}
    void ApplyTutorLesson() override { ++applied; }
    std::pair<std::string, std::string> RhythmCorrectionPlayCaptions() override { return {"A", "B"}; }
    std::vector<std::string> Prepare(tTutorLesson&, int) override { return items; }
    void Play(int, int, int) override { ++plays; }
    void Stop() override {}
    // Records the request and hands out the address of the same member on every call. The fake
    // keeps ownership, so it has to outlive any window still showing the list.
    tCXVoiceListBase* NewExample(int, int item) override
    {
        examples.push_back(item);
        return &example;
    }

    // What Prepare returns. Left empty, it stands for an exercise that lists no items; a test that
    // wants a list fills it before preparing the window.
    std::vector<std::string> items;
    std::vector<int> examples;   // the items asked for
    // Its address is what the staff test compares, so it has to stay a member and not become a
    // local or a copy made per call.
    tCXVoiceListEdit example{true, 0, false};
    int applied = 0;
    int plays = 0;
};

// Area 9 by area: module 0 with three lessons, the second allowing examples
// and the third an instruction lesson; module 1 with one lesson.
struct CourseFixture {
    // Builds lessons named after their zero-based position, M0L0, M0L1, M0L2 and M1L0, so a
    // label's text alone tells which lesson is shown. The intro text follows the same pattern, for
    // example "Text of M0L1".
    CourseFixture()
    {
        course.Header.Title = "Ear";
        // The grouping is held in the header and in the group list; both are set to the same value
        // so that the two agree.
        course.Header.Grouping = course.Groups.Grouping = 1;
        tTutorGroupList& list = course.GetGroupList(9);
        const int sizes[] = {3, 1};
        for (int g = 0; g < 2; ++g) {
            // Add takes ownership and returns the stored module, which the inner loop then fills.
            // The module number passed here is the same g given to its lessons.
            tLessonGroup& group = list.Add(std::make_unique<tLessonGroup>("Module " + std::to_string(g), g, 9));
            for (int l = 0; l < sizes[g]; ++l) {
                auto lesson = std::make_unique<tTutorLesson>(9, g);
                lesson->Name = "M" + std::to_string(g) + "L" + std::to_string(l);
                lesson->IntroText = "Text of " + lesson->Name;
                // Pass mark 80 and lower mark 50 bracket the verdict tests: a score of 90 or 100
                // is a pass.
                lesson->PassScore = 80;
                lesson->GradingScale = 50;
                if (g == 0 && l == 1)
                    lesson->SetFlag(kLessonFlagExamples, true);
                if (g == 0 && l == 2)
                    lesson->SetFlag(kLessonFlagInstruction, true);
                (void)group.AddLesson(std::move(lesson));
            }
        }
        // The user must be in course mode with a state selected before Pair() is used, because
        // Pair() reaches the progress entry through the current state.
        user.CurrentMode.SetupType = ceCourse;
        user.CurrentMode.SelectState(0, 0);
        user.CurrentMode.SetCurrentExercise(ex9MeloDict);
    }
    // Returns a reference to the user's live progress in area 9, as module and lesson counted from
    // zero. Writing to it positions the user before a window is prepared; reading it afterwards
    // shows what the window stored.
    tCoursePair& Pair() { return user.CurrentMode.CurrentOrFirst()->Progress[9]; }

    LangTexts::ScopedLangTexts texts;
    // Declared before the scope that refers to it. Members are destroyed in reverse order, so the
    // scope ends while the host still exists.
    FakeDialogHost host;
    DialogHelpers::ScopedDialogHost scope{host};
    tFileTutor course;
    tUserInfo user{3};
    FakeKernel kernel;
};

// Looks through all descendants by object name, hidden ones included. A missing child is reported
// with its name, but EXPECT does not end the test and null is still returned, so a caller that
// wants to stop there adds its own ASSERT. T has to match the widget's real class, or the search
// finds nothing.
template <class T>
T* Child(QWidget& parent, const char* name)
{
    T* found = parent.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

}  // namespace

TEST(CourseWindows, TheIntroductionWidensByTheExamplesPanelExactlyForLessonsWithExamples)
{
    CourseFixture f;
    tTutorLessonIntro intro(f.course, f.kernel, &f.kernel);
    // Expected width by lesson index: only lesson 1 allows examples, so only the middle entry adds
    // the panel. Lesson 2 is an instruction lesson, and that flag alone does not widen the window.
    const int widths[] = {tTutorLessonIntro::kClientWidth,
                          tTutorLessonIntro::kClientWidth + tTutorLessonIntro::kExamplesWidth,
                          tTutorLessonIntro::kClientWidth};
    for (int lesson = 0; lesson < 3; ++lesson) {
        // The position is set first because Prepare reads it from the user; changing the pair
        // afterwards would not by itself alter what is on display.
        f.Pair() = {0, static_cast<std::uint16_t>(lesson)};
        intro.Prepare(&f.user);
        EXPECT_EQ(intro.width(), widths[lesson]) << lesson;
        // isHidden is asked instead of isVisible because the window is not shown in this test.
        // Children of an unshown window all report isVisible as false, while isHidden tells
        // whether the panel itself was hidden.
        EXPECT_EQ(Child<QWidget>(intro, "Panel_Examples")->isHidden(), lesson != 1) << lesson;
        EXPECT_EQ(Child<QLabel>(intro, "Label_LessonTitle")->text().toStdString(), "M0L" + std::to_string(lesson));
    }
    // The slider moves the lesson; the examples come and go with it.
    f.Pair() = {0, 0};
    intro.Prepare(&f.user);
    // The slider's value is the lesson index from zero, so 1 selects M0L1. A slider signals only a
    // real change of value, which is why the window is first put back on lesson 0.
    Child<QSlider>(intro, "TrackBar_LessonNumber")->setValue(1);
    EXPECT_EQ(intro.width(), widths[1]);
    EXPECT_EQ(Child<QLabel>(intro, "Label_Description")->text().toStdString(), "Text of M0L1");
}

// Shown over a main window at the screen's left edge, the introduction with
// its examples panel still opens with its left edge on the screen.
TEST(CourseWindows, TheIntroductionOpensOnTheScreenOverAMainWindowAtItsEdge)
{
    CourseFixture f;
    QWidget main;
    main.setGeometry(0, 0, 808, 500);
    main.show();
    // The main window is declared before the introduction that is given it, so it is destroyed
    // after it.
    tTutorLessonIntro intro(f.course, f.kernel, &f.kernel, &main);
    f.Pair() = {0, 1};
    intro.Prepare(&f.user);
    // The rest is only worth checking with the panel open, the widest form of the window, so a
    // wrong width ends the test here.
    ASSERT_EQ(intro.width(), tTutorLessonIntro::kClientWidth + tTutorLessonIntro::kExamplesWidth);
    intro.show();
    // Lets the pending show and move events take effect before the position is read.
    QApplication::processEvents();
    const QRect screen = intro.screen()->availableGeometry();
    EXPECT_GE(intro.x(), screen.left());
    // The right edge can only be demanded when the window fits the screen. QRect::right() is left
    // + width - 1, hence the + 1: on a screen 800 wide starting at 0, right() is 799, and a window
    // 800 wide at x = 0 just passes.
    if (intro.width() <= screen.width())
        EXPECT_LE(intro.x() + intro.width(), screen.right() + 1);
    // Hiding and showing the panel again keeps it there.
    Child<QSlider>(intro, "TrackBar_LessonNumber")->setValue(0);
    Child<QSlider>(intro, "TrackBar_LessonNumber")->setValue(1);
    EXPECT_GE(intro.x(), screen.left());
    intro.hide();
}

// The staff shows what the exercise made: the first listed item's example,
// or a free example when the exercise lists no items; the New Example
// button and a click on the list make the next one.
TEST(CourseWindows, TheIntroductionsStaffShowsTheExercisesExample)
{
    struct Case {
        std::vector<std::string> items;
        std::vector<int> asked;   // after Prepare, New Example and a list click
    };
    // Item numbers expected from the fake. Without items, Prepare and the button both ask for -1,
    // a free example. With two items, Prepare asks for item 0, the button asks for the current
    // item 0 again, and the click on the second row asks for 1.
    const Case cases[] = {
        {{}, {-1, -1}},
        {{"Major", "Minor"}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        CourseFixture f;
        // Has to be set before the window is prepared, since that is when the list of items is
        // fetched.
        f.kernel.items = c.items;
        tTutorLessonIntro intro(f.course, f.kernel, &f.kernel);
        f.Pair() = {0, 1};
        intro.Prepare(&f.user);
        auto* staff = Child<tStaffWidget>(intro, "CXStaff");
        ASSERT_NE(staff, nullptr);
        // Compares pointers: the staff must refer to the very list the exercise handed out, not to
        // a copy of it.
        EXPECT_EQ(staff->Staff().GetVoiceList(), &f.kernel.example) << "the staff shows the example";
        // An item's example at full size; a free one may shrink to fit, never below half.
        if (!c.items.empty())
            EXPECT_EQ(staff->Staff().GetZoom(), 100);
        EXPECT_GE(staff->Staff().GetZoom(), 50);
        if (c.items.empty()) {
            Child<QPushButton>(intro, "Button_NewExample")->click();
        } else {
            auto* list = Child<QListWidget>(intro, "ListBox_Examples");
            // Pressed while the first row is still current, so it repeats item 0.
            Child<QPushButton>(intro, "Button_NewExample")->click();
            list->setCurrentRow(1);
            // The signal is emitted by hand because there is no mouse click offscreen. Changing
            // the current row must not ask for an example by itself: if it did, the record would
            // read 0, 0, 1, 1 and the comparison below would fail.
            emit list->itemClicked(list->item(1));
        }
        EXPECT_EQ(f.kernel.examples, c.asked) << c.items.size();
    }
}

TEST(CourseWindows, TheIntroductionsModuleListAndInstructionOk)
{
    CourseFixture f;
    tTutorLessonIntro intro(f.course, f.kernel, &f.kernel);
    // The third lesson is both the instruction lesson and the last of its module, so stepping on
    // from it has to cross into module 1.
    f.Pair() = {0, 2};
    intro.Prepare(&f.user);
    auto* modules = Child<QComboBox>(intro, "ComboBox_AreaOrGroup");
    ASSERT_EQ(modules->count(), 2);
    EXPECT_EQ(modules->currentIndex(), 0);
    // OK on an instruction lesson steps on to the next module and stays open.
    intro.show();
    // The result code decides what happens: kIntroOk on an instruction lesson advances and keeps
    // the window open, while kIntroChangeCourse further down closes it.
    intro.done(kIntroOk);
    EXPECT_TRUE(intro.isVisible());
    EXPECT_EQ(Child<QLabel>(intro, "Label_LessonTitle")->text().toStdString(), "M1L0");
    EXPECT_EQ(modules->currentIndex(), 1);
    auto* track = Child<QSlider>(intro, "TrackBar_LessonNumber");
    EXPECT_FALSE(track->isEnabled());
    // Module 1 has a single lesson, yet the maximum is 1 and not 0. The disabled state is what
    // marks a module with nothing to slide through, so the maximum must not be read as the index
    // of the last lesson.
    EXPECT_EQ(track->maximum(), 1);
    intro.done(kIntroChangeCourse);
    EXPECT_FALSE(intro.isVisible());

    // Picking a module writes the course state at once.
    f.Pair() = {0, 0};
    intro.Prepare(&f.user);
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so
    // the test emits it to stand for picking the second module.
    emit modules->activated(1);
    EXPECT_EQ(f.Pair().first, 1);
    EXPECT_EQ(Child<QLabel>(intro, "Label_LessonTitle")->text().toStdString(), "M1L0");
}

TEST(CourseWindows, TheVerdictDialogShowsTheRulesAndAppliesTheSelectionOnExit)
{
    CourseFixture f;
    // The caption pattern has to be in place before the dialog is prepared, as the radio button's
    // text is built from it.
    SetLangText(4330, "Lesson %d");
    tEndTutorLesson dialog;
    f.Pair() = {0, 1};
    // The user is on M0L1 and scores 90 against a pass mark of 80, so the next lesson is
    // preselected. Its index is 2 and the caption counts from one, which gives "Lesson 3".
    dialog.Prepare(f.course, &f.user, 90, 9);
    auto* next = Child<QRadioButton>(dialog, "RadioButton_NextLesson");
    auto* previous = Child<QRadioButton>(dialog, "RadioButton_PreviousLesson");
    EXPECT_TRUE(next->isChecked());
    EXPECT_FALSE(next->isHidden());
    EXPECT_FALSE(previous->isHidden());
    EXPECT_EQ(next->text().toStdString(), "Lesson 3");
    EXPECT_EQ(next->toolTip().toStdString(), "M0L2");
    // The value is not a lesson index, which would be 2 here: choosing the next lesson yields 1,
    // and repeating yields 0 at the end of the test.
    EXPECT_EQ(dialog.GetChosenLesson(), 1);

    // Exit (the close button) still moves the user on.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QPushButton*>("Button_Close")->click(); });
    // The click was queued beforehand because this call runs the dialog and returns only once it
    // is closed. The result is false, yet the user's lesson still moves from 1 to 2.
    EXPECT_FALSE(dialog.ShowEndOfLesson(f.course, &f.user, 90, 9));
    EXPECT_EQ(f.Pair().second, 2);

    // The last lesson of the course: no next choice, repeat selected.
    f.Pair() = {1, 0};
    // M1L0 has nothing after it, so even a score of 100 cannot offer a next lesson. The same
    // dialog is prepared again, which also shows that the earlier choice does not linger.
    dialog.Prepare(f.course, &f.user, 100, 9);
    EXPECT_TRUE(next->isHidden());
    EXPECT_TRUE(Child<QRadioButton>(dialog, "RadioButton_RepeatLesson")->isChecked());
    EXPECT_EQ(dialog.GetChosenLesson(), 0);
}

TEST(CourseWindows, AnAreaWithoutLessonsShowsTheErrorBox)
{
    CourseFixture f;
    tEndTutorLesson dialog;
    // The fixture puts lessons in area 9 only, so area 4 is empty. The message goes to the fake
    // host, which records it, and the dialog falls back to repeating.
    dialog.Prepare(f.course, &f.user, 90, 4);
    // Ends the test if no box was recorded, as the next line reads the first entry.
    ASSERT_EQ(f.host.boxes.size(), 1u);
    EXPECT_EQ(f.host.boxes[0].message, "Error reading users tutor data");
    EXPECT_TRUE(Child<QRadioButton>(dialog, "RadioButton_RepeatLesson")->isChecked());
}

TEST(CourseWindows, CoursePropertiesShowGreyPlaceholdersAndStoreThemEmpty)
{
    const LangTexts::ScopedLangTexts texts;
    // Both placeholder texts are loaded before the dialog is built, so they are there whenever it
    // reads them.
    SetLangText(6146, "Title of the course");
    SetLangText(6147, "What the course teaches");
    tTutorheaderEdit dialog;
    tTutorHeaderV6 header;
    header.Grouping = 2;
    dialog.LoadHeader(header);
    auto* title = Child<QLineEdit>(dialog, "Edit_TutorTitle");
    auto* memo = Child<QPlainTextEdit>(dialog, "Memo_TutorDescription");
    auto* ok = Child<QPushButton>(dialog, "Button_Ok");
    EXPECT_EQ(memo->toPlainText().toStdString(), "What the course teaches");
    // rgb() carries the alpha value in its top byte; the mask drops it, so 0xFF808080 compares
    // equal to the grey 0x808080.
    EXPECT_EQ(memo->palette().color(QPalette::Text).rgb() & 0xFFFFFF, 0x808080u);
    EXPECT_TRUE(Child<QRadioButton>(dialog, "RadioButton_LessonGroups")->isChecked());
    dialog.show();
    QApplication::processEvents();
    // The placeholder is real text in the field, not Qt's own placeholder, so it has to be cleared
    // when the title gets the focus. The empty title then keeps OK disabled until something is
    // typed.
    EXPECT_EQ(title->text().toStdString(), "") << "the focused title gives way to typing";
    EXPECT_FALSE(ok->isEnabled());
    QTest::keyClicks(title, "Ear");
    EXPECT_TRUE(ok->isEnabled());
    // A fresh header, so the grouping of 2 checked below must have come through the dialog and not
    // from a value left in the target.
    tTutorHeaderV6 stored;
    dialog.StoreHeader(stored);
    EXPECT_EQ(stored.Title, "Ear");
    // The memo still displays its grey text at this point; storing must recognise it as a
    // placeholder and not save it as the description.
    EXPECT_EQ(stored.Description, "");
    EXPECT_EQ(stored.Grouping, 2);
    dialog.hide();
}

TEST(CourseWindows, TheCopyDialogOffersTheAreasOfOnePageAndCancelKeepsTheDestination)
{
    // A reference to the shared table of names. The copy on the next line is put back after the
    // dialogs are done, so that later tests find the names as they were.
    auto& names = GlobalTexts::Tables().ExerciseNames;
    const auto saved = names;
    for (int area = 0; area < 15; ++area)
        names[static_cast<std::size_t>(area)] = "Area " + std::to_string(area);
    tTutorEdit_CopyRhythms dialog;
    dialog.Prepare(9, "Copy lessons");
    ASSERT_EQ(dialog.List()->count(), 2);
    // The item data holds the area number, which differs from the row: row 0 is area 13 here. Area
    // 9, the source, is not among its own destinations.
    EXPECT_EQ(dialog.List()->itemData(0).toInt(), 13);
    EXPECT_EQ(dialog.List()->itemText(1).toStdString(), "Area 14");
    // A value outside the areas 0 to 14 named above, so any write to the destination on Cancel
    // would show.
    std::uint8_t destination = 77;
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QPushButton*>("Button_Cancel")->click(); });
    EXPECT_FALSE(dialog.ChooseCopyDestination(4, "Copy lessons", destination));
    EXPECT_EQ(destination, 77);
    EXPECT_EQ(dialog.List()->count(), 3);
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QPushButton*>("Button_Ok")->click(); });
    EXPECT_TRUE(dialog.ChooseCopyDestination(4, "Copy lessons", destination));
    // OK was pressed without touching the list, so the first entry offered for area 4 is taken,
    // which is area 5.
    EXPECT_EQ(destination, 5);
    names = saved;

    // The list's label has one colon, whether the loaded text brings it or not.
    LangTexts::ScopedLangTexts texts;
    for (const char* text : {"Copy to", "Copy to:"}) {
        SetLangText(6134, text);
        // Built inside the loop, after the text is set, because no Prepare follows: the label must
        // be right from construction alone.
        tTutorEdit_CopyRhythms labelled;
        EXPECT_EQ(labelled.findChild<QLabel*>("Label2")->text().toStdString(), "Copy to:") << text;
    }
}

namespace {

// An inert host: every question is declined and every notification ignored, so the changes the
// tests see in the course come from the editor itself.
class EditorHost final : public ICourseEditorHost {
public:
    void StoreLessonSetup(tExSetupBase&) override {}
    bool TakeSetupWindowChanges() override { return false; }
    void GetToneData(tToneDataV6&) override {}
    void SetToneData(const tToneDataV6&) override {}
    bool EditCourseProperties(tTutorHeaderV6&) override { return false; }
    bool ChooseCourseToSave(std::string&) override { return false; }
    bool PublishCourse(const std::string&, bool) override { return false; }
    void CourseFileUsed(const std::string&) override {}
    bool ChooseCourseToOpen(std::string&) override { return false; }
    bool ChooseSetupFile(std::string&) override { return false; }
    void CourseClosed() override {}
    void LoadLessonSetup(tTutorLesson*) override {}
    void TryLesson(tTutorLesson&) override {}
    std::vector<std::pair<std::string, std::string>> RecentCourseFiles() override { return {}; }
    void EditorShown(bool) override {}
};

// Names of the lessons of list 4 in course order, and in tree order.
std::vector<std::string> CourseOrder(tFileTutor& course)
{
    std::vector<std::string> names;
    const tTutorGroupList& list = course.GetGroupList(4);
    for (int g = 0; g < list.Count(); ++g)
        for (int l = 0; l < list.GetGroup(g)->Count(); ++l)
            names.push_back(list.GetGroup(g)->GetLesson(l)->GetName());
    return names;
}

// Walks the rows from top to bottom and keeps the lesson rows of list 4. Rows of areas and modules
// are passed over because their place has a negative lesson index. Comparing the result with
// CourseOrder shows whether the tree still mirrors the course.
std::vector<std::string> TreeOrder(tTutorEditor& editor)
{
    std::vector<std::string> names;
    for (QTreeWidgetItemIterator it(&editor.Tree()); *it; ++it) {
        const tCoursePlace place = editor.PlaceOf(*it);
        if (place.List == 4 && place.Lesson >= 0)
            names.push_back((*it)->text(0).toStdString());
    }
    return names;
}

}  // namespace

TEST(CourseWindows, TheEditorsTreeFollowsTheCourseAfterDropsAndMoves)
{
    FakeDialogHost dialogs;
    const DialogHelpers::ScopedDialogHost scope(dialogs);
    tToneDataV6 toneData;
    EditorHost host;
    tTutorEditor editor(toneData, host);
    tTutor& course = editor.Course();
    course.Header.Grouping = course.Groups.Grouping = 1;
    for (int g = 0; g < 2; ++g) {
        tLessonGroup& module = course.GetGroupList(4).Add(std::make_unique<tLessonGroup>("M" + std::to_string(g), g, 4));
        for (int l = 0; l < 2; ++l) {
            auto lesson = std::make_unique<tTutorLesson>(4, g);
            // Names give module and position at the start: L00, L01, L10, L11. They do not change
            // when a lesson moves, so they show where it went.
            lesson->Name = "L" + std::to_string(g) + std::to_string(l);
            (void)module.AddLesson(std::move(lesson));
        }
    }
    editor.FillTree();
    ASSERT_EQ(editor.Tree().topLevelItemCount(), 14);
    EXPECT_EQ(TreeOrder(editor), CourseOrder(course));

    // A drop of the first lesson onto the last one.
    editor.Drop(editor.ItemAt({4, 0, 0}), editor.ItemAt({4, 1, 1}));
    // The dragged lesson goes in front of the one it is dropped on. L00 leaves the first module
    // and lands before L11, leaving {L01} and {L10, L00, L11}; its new place is therefore {4, 1,
    // 1}.
    EXPECT_EQ(CourseOrder(course), (std::vector<std::string>{"L01", "L10", "L00", "L11"}));
    EXPECT_EQ(TreeOrder(editor), CourseOrder(course));
    EXPECT_EQ(editor.SelectedPlace(), (tCoursePlace{4, 1, 1}));
    EXPECT_TRUE(editor.Files().Modified);

    // The menu move follows the selection; the first lesson cannot go up.
    editor.Select({4, 0, 0});
    EXPECT_FALSE(editor.Action("Action_Lesson_MoveUp")->isEnabled());
    editor.Action("Action_Lesson_MoveDown")->trigger();
    EXPECT_EQ(TreeOrder(editor), CourseOrder(course));
    // L01 was alone in the first module, so moving down makes it the first lesson of the second.
    // The sequence of names is the same before and after, so only the selected place proves that
    // the move happened.
    EXPECT_EQ(editor.SelectedPlace(), (tCoursePlace{4, 1, 0}));

    // A drop into another area's module is refused and changes nothing.
    tLessonGroup& other = course.GetGroupList(5).Add(std::make_unique<tLessonGroup>("X", 0, 5));
    (void)other.AddLesson(std::make_unique<tTutorLesson>(5, 0));
    // The course was changed directly and not through the editor, so the tree has to be rebuilt
    // before the new module has a row.
    editor.FillTree();
    const auto before = CourseOrder(course);
    editor.Drop(editor.ItemAt({4, 0, 0}), editor.ItemAt({5, 0, -1}));
    EXPECT_EQ(CourseOrder(course), before);

    // Deleting a module with lessons asks once; No keeps it. (The first
    // module is empty now: its lesson went down into the second.)
    EXPECT_EQ(course.GetGroupList(4).GetGroup(0)->Count(), 0);
    // A lesson index of -1 addresses the module's own row.
    editor.Select({4, 1, -1});
    dialogs.answers = {DialogHelpers::idNo};
    editor.Action("Action_LessonGroup_Delete")->trigger();
    EXPECT_EQ(course.GetGroupList(4).Count(), 2);
    dialogs.answers = {DialogHelpers::idYes};
    editor.Action("Action_LessonGroup_Delete")->trigger();
    // The count runs over the whole test: one box for the attempt answered No and one for the
    // attempt answered Yes.
    EXPECT_EQ(dialogs.boxes.size(), 2u);
    ASSERT_EQ(course.GetGroupList(4).Count(), 1);
    EXPECT_EQ(course.GetGroupList(4).GetGroup(0)->Name, "M0");
    EXPECT_EQ(TreeOrder(editor), CourseOrder(course));
    // The empty module goes without a question.
    editor.Select({4, 0, -1});
    editor.DeleteSelected(0);
    // Still two boxes, so removing the empty module added no question.
    EXPECT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(course.GetGroupList(4).Count(), 0);
    (void)course.GetGroupList(4).Add(std::make_unique<tLessonGroup>("M0", 0, 4));
    editor.FillTree();

    // A new lesson in the selected (empty) module.
    editor.Select({4, 0, -1});
    // Replaces the dialog with an immediate acceptance, so the action runs through without waiting
    // for a user and the lesson keeps the dialog's defaults.
    editor.ShowNewLessonDialog = [](tEditTutorLevel&) { return true; };
    const std::size_t lessons = CourseOrder(course).size();
    editor.Action("Action_Lesson_New")->trigger();
    EXPECT_EQ(CourseOrder(course).size(), lessons + 1);
    EXPECT_EQ(editor.SelectedPlace(), (tCoursePlace{4, 0, 0}));
    EXPECT_EQ(TreeOrder(editor), CourseOrder(course));
    // And one after it, its setup copied from it.
    editor.Action("Action_Lesson_New")->trigger();
    // The lesson just made is still selected, and the next one is placed after it, at index 1.
    EXPECT_EQ(editor.SelectedPlace(), (tCoursePlace{4, 0, 1}));
    EXPECT_EQ(CourseOrder(course).size(), lessons + 2);

    // Renaming without a change marks nothing.
    editor.Files().Modified = false;
    editor.Select({4, 0, -1});
    // The stub leaves the name as it is and accepts, unless the editor insists on a changed name,
    // in which case it declines. Either way the name stays the same, so the course must not count
    // as modified.
    editor.AskModuleName = [](std::string&, bool mustChange) { return !mustChange; };
    editor.RenameModule();
    EXPECT_FALSE(editor.Files().Modified);
}

// The new-lesson page lists the course as it stands at the selected lesson;
// the lesson then goes to the module and place chosen there and takes the
// setup of the lesson chosen there, not those of the tree's selection.
TEST(CourseWindows, ANewLessonTakesItsModulePlaceAndSetupFromTheDialog)
{
    FakeDialogHost dialogs;
    const DialogHelpers::ScopedDialogHost scope(dialogs);
    LangTexts::ScopedLangTexts texts;
    texts.Texts().Set(6213, "(no lesson)");
    tToneDataV6 toneData;
    EditorHost host;
    tTutorEditor editor(toneData, host);
    tTutor& course = editor.Course();
    course.Header.Grouping = course.Groups.Grouping = 1;
    // Lesson names with the range each setup gets. Only C has 4; A and B have 3, so the range
    // found in the new lesson tells which setup was copied.
    const std::pair<const char*, std::vector<std::pair<const char*, int>>> modules[] = {
        {"Seconds", {{"A", 3}, {"B", 3}}}, {"Thirds", {{"C", 4}}}};
    for (int g = 0; g < 2; ++g) {
        tLessonGroup& module = course.GetGroupList(1).Add(std::make_unique<tLessonGroup>(modules[g].first, g, 1));
        for (const auto& [name, range] : modules[g].second) {
            auto lesson = std::make_unique<tTutorLesson>(1, g);
            lesson->Name = name;
            if (auto* pitch = dynamic_cast<tPitchExSetup*>(lesson->Setup.get()))
                pitch->RangeKind = static_cast<std::uint8_t>(range);
            (void)module.AddLesson(std::move(lesson));
        }
    }
    editor.FillTree();
    editor.Select({1, 0, 0});
    // Collects the texts of a combo box in row order; a box that was not found gives an empty
    // list.
    const auto items = [](QComboBox* box) {
        std::vector<std::string> texts;
        for (int i = 0; box && i < box->count(); ++i)
            texts.push_back(box->itemText(i).toStdString());
        return texts;
    };
    // The indexes start at -2 because QComboBox itself uses -1 for no selection, so a snapshot
    // that was never taken cannot pass for an empty box. The brace assignment in read relies on
    // the order of these fields.
    struct Shown {
        std::vector<std::string> copy, modules, places;
        int copied = -2, module = -2, place = -2;
        bool placesEnabled = false;
    } first, second;
    // Runs inside NewLesson in place of the dialog and plays the user. It takes one snapshot of
    // what is offered and another after the choices, then accepts by returning true. The checks
    // are made afterwards, outside the lambda.
    editor.ShowNewLessonDialog = [&](tEditTutorLevel& dialog) {
        auto* copy = Child<QComboBox>(dialog, "ComboBox_CopyFromLesson");
        auto* module = Child<QComboBox>(dialog, "ComboBox_InsertIntoLessonGroup");
        auto* place = Child<QComboBox>(dialog, "ComboBox_RelativeToLesson");
        const auto read = [&](Shown& shown) {
            shown = {items(copy), items(module), items(place), copy->currentIndex(), module->currentIndex(),
                     place->currentIndex(), place->isEnabled()};
        };
        read(first);
        // The user picks the second module, places the lesson before its
        // lesson and copies that lesson's setup.
        module->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, so it is emitted here as a user's pick would.
        // This refills the list of places with the lessons of the second module, which is why the
        // place is chosen only after it.
        emit module->activated(1);
        place->setCurrentIndex(0);
        emit place->activated(0);
        Child<QRadioButton>(dialog, "RadioButton_InsertBefore")->setChecked(true);
        // Row 0 is the entry for no lesson, so the lessons start at row 1 and C, the third across
        // both modules, is row 3.
        copy->setCurrentIndex(3);
        emit copy->activated(3);
        read(second);
        return true;
    };
    editor.NewLesson();
    EXPECT_EQ(first.copy, (std::vector<std::string>{"(no lesson)", "Seconds 01: A", "Seconds 02: B", "Thirds 01: C"}));
    EXPECT_EQ(first.copied, 1) << "the selected lesson's setup is offered";
    EXPECT_EQ(first.modules, (std::vector<std::string>{"1: Seconds", "2: Thirds"}));
    EXPECT_EQ(first.module, 0);
    EXPECT_EQ(first.places, (std::vector<std::string>{"01: A", "02: B"}));
    EXPECT_EQ(first.place, 0);
    EXPECT_TRUE(first.placesEnabled);
    EXPECT_EQ(second.module, 1);
    EXPECT_EQ(second.places, std::vector<std::string>{"01: C"});
    EXPECT_EQ(second.place, 0);
    // Placed before C, the new lesson takes index 0 of the second module and pushes C to index 1.
    EXPECT_EQ(editor.SelectedPlace(), (tCoursePlace{1, 1, 0})) << "the new lesson, before C";
    const tLessonGroup& thirds = *course.GetGroupList(1).GetGroup(1);
    ASSERT_EQ(thirds.Count(), 2);
    EXPECT_EQ(thirds.GetLesson(1)->Name, "C");
    EXPECT_EQ(course.GetGroupList(1).GetGroup(0)->Count(), 2) << "the selected module keeps its lessons";
    const auto* setup = dynamic_cast<const tPitchExSetup*>(thirds.GetLesson(0)->Setup.get());
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->RangeKind, 4) << "C's setup, not A's";
}

TEST(CourseWindows, TheEditorsSplitterSurvivesAsAPercentage)
{
    tToneDataV6 toneData;
    EditorHost host;
    tTutorEditor editor(toneData, host);
    editor.resize(1000, 600);
    editor.show();
    // The splitter needs its real width before a percentage can be turned into pixels, so the
    // window is shown and its events are handled first.
    QApplication::processEvents();
    editor.SetSplitterPercent(30);
    const int percent = editor.SplitterPercent();
    EXPECT_EQ(percent, 30);
    editor.SetSplitterPercent(1);
    // One percent of a window 1000 wide would be about 10 pixels; the tree must keep a usable
    // minimum instead.
    EXPECT_GE(editor.Tree().width(), 40);
    editor.hide();
}

TEST(CourseWindows, TheLessonDialogKeepsEnterInTheHintsAndItsRules)
{
    FakeDialogHost dialogs;
    const DialogHelpers::ScopedDialogHost scope(dialogs);
    tLessonGroup module("M", 0, 1);
    for (int i = 0; i < 2; ++i)
        (void)module.AddLesson(std::make_unique<tTutorLesson>(1, 0));
    tTutorLesson& lesson = *module.GetLesson(1);
    lesson.Name = "Triads";
    lesson.PassScore = 80;
    lesson.GradingScale = 50;
    {
        // A new lesson at first use starts from 10, 20, 90 and 55.
        tEditTutorLevel fresh;
        // Null for both the lesson and its module means a new lesson.
        fresh.LoadLesson(nullptr, nullptr);
        EXPECT_EQ(Child<QSpinBox>(fresh, "Edit_Questions")->value(), 10);
        EXPECT_EQ(Child<QSpinBox>(fresh, "Edit_Supplemental")->value(), 20);
        EXPECT_EQ(Child<QSpinBox>(fresh, "Edit_UpLevel")->value(), 90);
        EXPECT_EQ(Child<QSpinBox>(fresh, "Edit_DownLevel")->value(), 55);
    }
    tEditTutorLevel dialog;
    dialog.LoadLesson(&lesson, &module);
    EXPECT_EQ(Child<QSpinBox>(dialog, "Edit_UpLevel")->value(), 80) << "the lesson's own values";
    dialog.show();
    QApplication::processEvents();
    auto* hints = Child<QPlainTextEdit>(dialog, "Memo_LessonHints");
    hints->setFocus();
    QTest::keyClicks(hints, "one");
    // Return reaching a QDialog normally presses the default button and could close it, so the key
    // has to be used up by the text field.
    QTest::keyClick(hints, Qt::Key_Return);
    QTest::keyClicks(hints, "two");
    EXPECT_TRUE(dialog.isVisible()) << "Enter in the hints makes a new line";
    EXPECT_EQ(hints->toPlainText().toStdString(), "one\ntwo");

    // The levels stay coupled through the up-downs.
    Child<QSpinBox>(dialog, "Edit_DownLevel")->setValue(95);
    // The lower level was set to 95, above the upper level of 80, so the upper one is drawn up to
    // 95 with it.
    EXPECT_EQ(Child<QSpinBox>(dialog, "Edit_UpLevel")->value(), 95);
    // An instruction lesson hides the counts and forces examples on.
    auto* instruction = Child<QCheckBox>(dialog, "CheckBox_InstructionLesson");
    // Cleared first, so that the tick found afterwards can only have come from the instruction
    // box.
    Child<QCheckBox>(dialog, "CheckBox_AllowExamples")->setChecked(false);
    instruction->setChecked(true);
    EXPECT_TRUE(Child<QWidget>(dialog, "GroupBox_Flow")->isHidden());
    EXPECT_TRUE(Child<QCheckBox>(dialog, "CheckBox_AllowExamples")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(dialog, "CheckBox_AllowExamples")->isEnabled());
    instruction->setChecked(false);
    EXPECT_FALSE(Child<QWidget>(dialog, "GroupBox_Flow")->isHidden());

    tTutorLesson stored(1, 0);
    dialog.StoreLesson(stored);
    EXPECT_EQ(stored.IntroText, "one\ntwo");
    // Both marks come back as 95: the lower one as typed and the pass score as pulled up by the
    // coupling, not the 80 and 50 that were loaded.
    EXPECT_EQ(stored.PassScore, 95);
    EXPECT_EQ(stored.GradingScale, 95);
    EXPECT_EQ(stored.Name, "Triads");

    // A new lesson without an area: OK keeps the dialog open.
    dialog.LoadLesson(nullptr, nullptr);
    EXPECT_EQ(Child<QSpinBox>(dialog, "Edit_UpLevel")->value(), 95) << "the values shown last";
    EXPECT_FALSE(Child<QComboBox>(dialog, "ComboBox_GotoLessonIfBelow")->isEnabled());
    // Accepting is refused while no area is chosen. The same call closes the dialog once an area
    // has been selected below, so the missing area is the only thing that held it open.
    dialog.done(QDialog::Accepted);
    EXPECT_TRUE(dialog.isVisible());
    dialog.SelectAreaItem(4);
    dialog.done(QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}

// The kernel's side of the examples on the real exercises: a listed item's
// example in the host's own list, a free one in the exercise's question
// list, and interval comparison listing its intervals.
TEST(CourseWindows, TheKernelsExamplesComeFromTheLessonsExercise)
{
    ExerciseHarness harness;
    tToneDataV6 toneData;
    // The tone data in use is a shared pointer to an object owned elsewhere. It is saved here and
    // put back at the end, because the replacement is a local of this test. The inner block makes
    // the kernel and its host go first, while that local is still in use.
    tToneDataV6* previous = ToneData();
    SetToneData(&toneData);
    {
        tTalKernel kernel;
        tKernelLessonHost host(kernel);
        // Counts the notes that are not rests, over all voices or just the visible ones. A null
        // list counts as zero.
        const auto notes = [](const tCXVoiceListBase* list, bool visibleOnly = false) {
            int count = 0;
            for (int v = 0; list && v < list->Count(); ++v)
                for (int n = 0; n < list->Item(v)->Count(); ++n)
                    if (!visibleOnly || list->Item(v)->Visible())
                        count += list->Item(v)->GetNote(n)->Rest ? 0 : 1;
            return count;
        };
        struct Case {
            int area;
            bool items;
        };
        // Areas 1 and 3 list items to choose from; areas 9 and 4 list none and make free examples.
        for (const Case c : {Case{1, true}, Case{3, true}, Case{9, false}, Case{4, false}}) {
            SCOPED_TRACE(c.area);
            tTutorLesson lesson(c.area, 0);
            lesson.SetFlag(kLessonFlagExamples, true);
            // Comes before the request for an example, because it ties the lesson to the exercise
            // and tells whether there are items to ask for.
            const std::vector<std::string> items = host.Prepare(lesson, c.area);
            EXPECT_EQ(!items.empty(), c.items);
            // Asks for the first listed item, or for a free example with -1, the same convention
            // the introduction follows with the fake.
            tCXVoiceListBase* shown = host.NewExample(c.area, c.items ? 0 : -1);
            ASSERT_NE(shown, nullptr);
            EXPECT_GT(notes(shown), 0) << "the staff shows an example with notes";
            if (c.items)
                EXPECT_GT(notes(shown, true), 0) << "a listed item's example is drawn";
            if (!c.items)
                EXPECT_EQ(shown, kernel.ExerciseList().GetExercise(c.area)->AnswerList()) << "the exercise's own list";
            // The lesson goes with this case; the exercise must not keep it.
            if (tExerciseBaseClass* exercise = kernel.ExerciseList().GetExercise(c.area))
                exercise->SetTutorLesson(nullptr, false);
        }
    }
    SetToneData(previous);
}
