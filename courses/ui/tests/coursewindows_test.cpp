// The course windows offscreen: what a fault would show in a property.

#include <memory>
#include <string>
#include <vector>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

#include <gtest/gtest.h>

#include "core/coursestates.h"
#include "core/globaltexts.h"
#include "core/tests/fake_dialog_host.h"
#include "core/users.h"
#include "courses/tutor.h"
#include "courses/ui/courseheaderedit.h"
#include "courses/ui/endlessondialog.h"
#include "courses/ui/lessonintrowindow.h"
#include "instruments/ui/tests/offscreen_app.h"
#include "platform/langtexts.h"

namespace {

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
    void NewExample(int, int) override {}

    std::vector<std::string> items;
    int applied = 0;
    int plays = 0;
};

// Area 9 by area: module 0 with three lessons, the second allowing examples
// and the third an instruction lesson; module 1 with one lesson.
struct CourseFixture {
    CourseFixture()
    {
        course.Header.Title = "Ear";
        course.Header.Grouping = course.Groups.Grouping = 1;
        tTutorGroupList& list = course.GetGroupList(9);
        const int sizes[] = {3, 1};
        for (int g = 0; g < 2; ++g) {
            tLessonGroup& group = list.Add(std::make_unique<tLessonGroup>("Module " + std::to_string(g), g, 9));
            for (int l = 0; l < sizes[g]; ++l) {
                auto lesson = std::make_unique<tTutorLesson>(9, g);
                lesson->Name = "M" + std::to_string(g) + "L" + std::to_string(l);
                lesson->IntroText = "Text of " + lesson->Name;
                lesson->PassScore = 80;
                lesson->GradingScale = 50;
                if (g == 0 && l == 1)
                    lesson->SetFlag(kLessonFlagExamples, true);
                if (g == 0 && l == 2)
                    lesson->SetFlag(kLessonFlagInstruction, true);
                (void)group.AddLesson(std::move(lesson));
            }
        }
        user.CurrentMode.SetupType = ceCourse;
        user.CurrentMode.SelectState(0, 0);
        user.CurrentMode.SetCurrentExercise(ex9MeloDict);
    }
    tCoursePair& Pair() { return user.CurrentMode.CurrentOrFirst()->Progress[9]; }

    LangTexts::ScopedLangTexts texts;
    FakeDialogHost host;
    DialogHelpers::ScopedDialogHost scope{host};
    tFileTutor course;
    tUserInfo user{3};
    FakeKernel kernel;
};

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
    const int widths[] = {tTutorLessonIntro::kClientWidth,
                          tTutorLessonIntro::kClientWidth + tTutorLessonIntro::kExamplesWidth,
                          tTutorLessonIntro::kClientWidth};
    for (int lesson = 0; lesson < 3; ++lesson) {
        f.Pair() = {0, static_cast<std::uint16_t>(lesson)};
        intro.Prepare(&f.user);
        EXPECT_EQ(intro.width(), widths[lesson]) << lesson;
        EXPECT_EQ(Child<QWidget>(intro, "Panel_Examples")->isHidden(), lesson != 1) << lesson;
        EXPECT_EQ(Child<QLabel>(intro, "Label_LessonTitle")->text().toStdString(), "M0L" + std::to_string(lesson));
    }
    // The slider moves the lesson; the examples come and go with it.
    f.Pair() = {0, 0};
    intro.Prepare(&f.user);
    Child<QSlider>(intro, "TrackBar_LessonNumber")->setValue(1);
    EXPECT_EQ(intro.width(), widths[1]);
    EXPECT_EQ(Child<QLabel>(intro, "Label_Description")->text().toStdString(), "Text of M0L1");
}

TEST(CourseWindows, TheIntroductionsModuleListAndInstructionOk)
{
    CourseFixture f;
    tTutorLessonIntro intro(f.course, f.kernel, &f.kernel);
    f.Pair() = {0, 2};
    intro.Prepare(&f.user);
    auto* modules = Child<QComboBox>(intro, "ComboBox_AreaOrGroup");
    ASSERT_EQ(modules->count(), 2);
    EXPECT_EQ(modules->currentIndex(), 0);
    // OK on an instruction lesson steps on to the next module and stays open.
    intro.show();
    intro.done(kIntroOk);
    EXPECT_TRUE(intro.isVisible());
    EXPECT_EQ(Child<QLabel>(intro, "Label_LessonTitle")->text().toStdString(), "M1L0");
    EXPECT_EQ(modules->currentIndex(), 1);
    auto* track = Child<QSlider>(intro, "TrackBar_LessonNumber");
    EXPECT_FALSE(track->isEnabled());
    EXPECT_EQ(track->maximum(), 1);
    intro.done(kIntroChangeCourse);
    EXPECT_FALSE(intro.isVisible());

    // Picking a module writes the course state at once.
    f.Pair() = {0, 0};
    intro.Prepare(&f.user);
    emit modules->activated(1);
    EXPECT_EQ(f.Pair().first, 1);
    EXPECT_EQ(Child<QLabel>(intro, "Label_LessonTitle")->text().toStdString(), "M1L0");
}

TEST(CourseWindows, TheVerdictDialogShowsTheRulesAndAppliesTheSelectionOnExit)
{
    CourseFixture f;
    SetLangText(4330, "Lesson %d");
    tEndTutorLesson dialog;
    f.Pair() = {0, 1};
    dialog.Prepare(f.course, &f.user, 90, 9);
    auto* next = Child<QRadioButton>(dialog, "RadioButton_NextLesson");
    auto* previous = Child<QRadioButton>(dialog, "RadioButton_PreviousLesson");
    EXPECT_TRUE(next->isChecked());
    EXPECT_FALSE(next->isHidden());
    EXPECT_FALSE(previous->isHidden());
    EXPECT_EQ(next->text().toStdString(), "Lesson 3");
    EXPECT_EQ(next->toolTip().toStdString(), "M0L2");
    EXPECT_EQ(dialog.GetChosenLesson(), 1);

    // Exit (the close button) still moves the user on.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QPushButton*>("Button_Close")->click(); });
    EXPECT_FALSE(dialog.ShowEndOfLesson(f.course, &f.user, 90, 9));
    EXPECT_EQ(f.Pair().second, 2);

    // The last lesson of the course: no next choice, repeat selected.
    f.Pair() = {1, 0};
    dialog.Prepare(f.course, &f.user, 100, 9);
    EXPECT_TRUE(next->isHidden());
    EXPECT_TRUE(Child<QRadioButton>(dialog, "RadioButton_RepeatLesson")->isChecked());
    EXPECT_EQ(dialog.GetChosenLesson(), 0);
}

TEST(CourseWindows, AnAreaWithoutLessonsShowsTheErrorBox)
{
    CourseFixture f;
    tEndTutorLesson dialog;
    dialog.Prepare(f.course, &f.user, 90, 4);
    ASSERT_EQ(f.host.boxes.size(), 1u);
    EXPECT_EQ(f.host.boxes[0].message, "Error reading users tutor data");
    EXPECT_TRUE(Child<QRadioButton>(dialog, "RadioButton_RepeatLesson")->isChecked());
}

TEST(CourseWindows, CoursePropertiesShowGreyPlaceholdersAndStoreThemEmpty)
{
    const LangTexts::ScopedLangTexts texts;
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
    EXPECT_EQ(memo->palette().color(QPalette::Text).rgb() & 0xFFFFFF, 0x808080u);
    EXPECT_TRUE(Child<QRadioButton>(dialog, "RadioButton_LessonGroups")->isChecked());
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(title->text().toStdString(), "") << "the focused title gives way to typing";
    EXPECT_FALSE(ok->isEnabled());
    QTest::keyClicks(title, "Ear");
    EXPECT_TRUE(ok->isEnabled());
    tTutorHeaderV6 stored;
    dialog.StoreHeader(stored);
    EXPECT_EQ(stored.Title, "Ear");
    EXPECT_EQ(stored.Description, "");
    EXPECT_EQ(stored.Grouping, 2);
    dialog.hide();
}

TEST(CourseWindows, TheCopyDialogOffersTheAreasOfOnePageAndCancelKeepsTheDestination)
{
    auto& names = GlobalTexts::Tables().ExerciseNames;
    const auto saved = names;
    for (int area = 0; area < 15; ++area)
        names[static_cast<std::size_t>(area)] = "Area " + std::to_string(area);
    tTutorEdit_CopyRhythms dialog;
    dialog.Prepare(9, "Copy lessons");
    ASSERT_EQ(dialog.List()->count(), 2);
    EXPECT_EQ(dialog.List()->itemData(0).toInt(), 13);
    EXPECT_EQ(dialog.List()->itemText(1).toStdString(), "Area 14");
    std::uint8_t destination = 77;
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QPushButton*>("Button_Cancel")->click(); });
    EXPECT_FALSE(dialog.ChooseCopyDestination(4, "Copy lessons", destination));
    EXPECT_EQ(destination, 77);
    EXPECT_EQ(dialog.List()->count(), 3);
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QPushButton*>("Button_Ok")->click(); });
    EXPECT_TRUE(dialog.ChooseCopyDestination(4, "Copy lessons", destination));
    EXPECT_EQ(destination, 5);
    names = saved;
}
