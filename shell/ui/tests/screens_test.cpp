// The main window as it opens on a common laptop screen (1366 x 768): every
// area asks its first question with the answer inputs it starts with, all of
// them inside the window.
#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QImage>
#include <QMenuBar>
#include <QTimer>

#include <functional>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/programsettings.h"
#include "exercises/exbase.h"
#include "exercises/kernel.h"
#include "exercises/programsettings_apply.h"
#include "platform/format.h"
#include "platform/langtexts.h"
#include "shell/ui/statusstrip.h"
#include "shell/ui/tests/listener_run.h"

namespace {

using namespace ListenerRun;

// The bounds the window opens with on a 1366 x 768 screen: the default
// rectangle, fitted to the screen, placed by the window.
QRect OpeningBounds(const tCantorixMain& main)
{
    tProgramSettingsRec rec = BuiltInProgramSettings();
    ComputeDefaultWindowRects(rec, 1366, 768);
    KernelSettings::FitWindowRects(rec, 1366, 768);
    const MainForms::tRect screens[] = {{0, 0, 1366, 768}};
    const MainForms::tRect placed = main.PlacedBounds(rec.WindowRect(0), screens);
    return {placed.left, placed.top, placed.width, placed.height};
}

// The lowest bottom edge of the page's shown children, in page coordinates.
int ContentBottom(QWidget& page)
{
    int bottom = 0;
    for (QWidget* child : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            bottom = std::max(bottom, child->geometry().bottom() + 1);
    return bottom;
}

// Interval identification, the first area a newcomer is offered: at the
// window's opening size its first New Question asks, offers no tip about a
// too small window, and the octave row of its answer buttons is on the page.
TEST(MainWindowScreens, IntervalIdentificationAsksAtTheOpeningSizeOfALaptopScreen)
{
    ListenerRun::tRun run{"screens_interval_opening"};
    QRect bounds;
    bool asked = false;
    int octaveBottom = -1;
    int pageHeight = 0;
    const int status = run.Drive([&](tCantorixMain& main, int step) -> int {
        if (QApplication::activeModalWidget() != nullptr)
            return step;
        tExerciseBaseClass* ex = TalKernel ? TalKernel->CurrentExercise() : nullptr;
        switch (step) {
        case 0:
            if (TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0)
                return 0;
            bounds = OpeningBounds(main);
            main.setGeometry(bounds);
            return 1;
        case 1:
            if (main.size() != bounds.size())
                return 1;
            if (QAction* area = FindAction("Action_Ex2_IntvID"))
                area->trigger();
            return 2;
        case 2:
            if (ex == nullptr || TalKernel->CurrentExerciseNumber() != 2)
                return 2;
            PressKey(main, Qt::Key_F5);
            return 3;
        default: {
            if (ex->PlayCount() == 0 && step < 60)
                return step + 1;
            asked = ex->PlayCount() > 0;
            QWidget* page = main.PageArea();
            pageHeight = page->height();
            if (tFramedButtonWidget* octave = ChoiceButton(main, "Perfect octave"))
                octaveBottom = octave->mapTo(page, QPoint(0, octave->height())).y();
            return -1;
        }
        }
    });
    EXPECT_EQ(status, 0);
    EXPECT_GE(bounds.height(), 618) << "the default rectangle of the screen";
    EXPECT_TRUE(asked) << "the first New Question played a question";
    for (const std::string& window : run.watcher.unexpected)
        ADD_FAILURE() << "window " << window;
    EXPECT_GE(octaveBottom, 0) << "the Perfect octave button shows";
    EXPECT_LE(octaveBottom, pageHeight) << "the Perfect octave button is on the page";
}

// Every area with the answer inputs it starts with lays its page out inside
// the window at the opening size: nothing stands below the page's foot.
TEST(MainWindowScreens, EveryAreaFitsItsFirstInputsAtTheOpeningSize)
{
    static const char* const kAreas[] = {
        "Action_Ex1_ChordID",     "Action_Ex2_IntvID",    "Action_Ex3_IntvComp",     "Action_Ex4_RhythmImit",
        "Action_Ex5_RhythmRead",  "Action_Ex6_RhythmCorr", "Action_Ex7_ChordINV",    "Action_Ex8_Scales",
        "Action_Ex9_MelodyDict",  "Action_Ex10_ChordProg", "Action_Ex11_RhythmNotate", "Action_Ex12_IntvSing",
        "Action_Ex13_MeloRead",   "Action_Ex14_MeloImit"};
    ListenerRun::tRun run{"screens_every_area"};
    QRect bounds;
    struct tSeen {
        int bottom = 0;
        int height = 0;
    };
    std::vector<tSeen> seen;
    const int status = run.Drive([&](tCantorixMain& main, int step) -> int {
        if (QApplication::activeModalWidget() != nullptr)
            return step;
        if (step == 0) {
            if (TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0)
                return 0;
            bounds = OpeningBounds(main);
            main.setGeometry(bounds);
            return 1;
        }
        const int area = (step + 1) / 2;   // odd steps choose, even steps look
        if (area > 14)
            return -1;
        if (step % 2 == 1) {
            if (QAction* action = FindAction(kAreas[area - 1]))
                action->trigger();
            return step + 1;
        }
        if (TalKernel->CurrentExerciseNumber() != area)
            return step;
        QWidget* page = main.PageArea()->findChild<QWidget*>("Panel1");
        if (page == nullptr)
            return step;
        seen.push_back({ContentBottom(*page), page->height()});
        return step + 1;
    });
    EXPECT_EQ(status, 0);
    ASSERT_EQ(seen.size(), 14u);
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_LE(seen[i].bottom, seen[i].height) << kAreas[i];
    for (const std::string& window : run.watcher.unexpected)
        ADD_FAILURE() << "window " << window;
}

// A course lesson's goal, with the largest counts a lesson gives, stands
// whole in the status strip at the opening size and in a window as large
// as the screen.
TEST(MainWindowScreens, TheLessonGoalIsShownWholeAtTheOpeningSizeAndOnTheWholeScreen)
{
    ListenerRun::tRun run{"screens_lesson_goal"};
    std::vector<std::string> cut;
    QRect bounds;
    const int status = run.Drive([&](tCantorixMain& main, int step) -> int {
        if (QApplication::activeModalWidget() != nullptr)
            return step;
        auto* goal = main.findChild<tStripLabel*>("Label_LessonInfo2");
        switch (step) {
        case 0:
            if (TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0)
                return 0;
            if (QAction* area = FindAction("Action_Ex1_ChordID"))
                area->trigger();
            return 1;
        case 1:
        case 3:
            if (TalKernel->CurrentExerciseNumber() != 1)
                return step;
            bounds = step == 1 ? OpeningBounds(main) : QRect(0, 0, 1366, 768 - main.frameGeometry().height() + main.height());
            main.setGeometry(bounds);
            return step + 1;
        case 2:
        case 4: {
            if (main.size() != bounds.size() || goal == nullptr)
                return step;
            for (int id : {247, 248, 9300, 9301}) {
                goal->setText(QString::fromStdString(id == 248 || id == 9301 ? SafeFormat(LangText(id), {30, 120})
                                                                              : SafeFormat(LangText(id), {30})));
                if (goal->ShownText() != goal->text())
                    cut.push_back(std::to_string(main.width()) + ": " + goal->ShownText().toStdString());
            }
            goal->setText({});
            return step == 2 ? 3 : -1;
        }
        default:
            return -1;
        }
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(cut, std::vector<std::string>{});
}

// In a window too low for its answer inputs interval identification offers
// the tip about the window's size once, and the New Question after it asks.
TEST(MainWindowScreens, AfterTheTipAboutALowWindowTheFirstNewQuestionAsks)
{
    ListenerRun::tRun run{"screens_low_window"};
    int tips = 0;
    run.watcher.take = [&](QWidget& modal) {
        if (modal.objectName() != "Tipform")
            return false;
        ++tips;
        modal.close();
        return true;
    };
    bool asked = false;
    const int status = run.Drive([&](tCantorixMain& main, int step) -> int {
        if (QApplication::activeModalWidget() != nullptr)
            return step;
        tExerciseBaseClass* ex = TalKernel ? TalKernel->CurrentExercise() : nullptr;
        switch (step) {
        case 0:
            if (TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0)
                return 0;
            main.setGeometry(0, 0, MainForms::kMinWidth, MainForms::kMinHeight);
            return 1;
        case 1:
            if (main.height() != MainForms::kMinHeight)
                return 1;
            if (QAction* area = FindAction("Action_Ex2_IntvID"))
                area->trigger();
            return 2;
        case 2:
            if (ex == nullptr || TalKernel->CurrentExerciseNumber() != 2 || tips == 0)
                return 2;
            PressKey(main, Qt::Key_F5);
            return 3;
        default:
            asked = ex->PlayCount() > 0;
            return asked || step > 60 ? -1 : step + 1;
        }
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(tips, 1);
    EXPECT_TRUE(asked);
}

// The program's windows take the settings' background: the main window's
// page shows it, its menu bar keeps the system's colour, and the home
// screen's headings and board take the display font.
TEST(MainWindowScreens, TheWindowsTakeTheFormsColourAndTheHomeScreenTheDisplayFont)
{
    ListenerRun::tRun run{"screens_forms_colour"};
    QColor window;
    QColor bar;
    QFont heading;
    QFont board;
    QFont main_font;
    const int status = run.Drive([&](tCantorixMain& main, int step) -> int {
        if (QApplication::activeModalWidget() != nullptr || TalKernel == nullptr ||
            TalKernel->CurrentExerciseNumber() != 0 || run.watcher.answered.empty())
            return step;
        window = main.palette().color(QPalette::Window);
        bar = main.menuBar()->palette().color(QPalette::Window);
        if (auto* label = main.findChild<QWidget*>("Label_TrainingMode"))
            heading = label->font();
        if (auto* box = main.findChild<QWidget*>("PaintBox_InfoBoard"))
            board = box->font();
        main_font = main.font();
        return -1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(window, QColor(0x62, 0x73, 0x8E));
    EXPECT_NE(bar, window);
    EXPECT_EQ(heading.family(), main_font.family());
    EXPECT_EQ(heading.pointSize(), 16);
    EXPECT_EQ(board.family(), main_font.family());
    EXPECT_EQ(board.pointSizeF(), main_font.pointSizeF());
}

}  // namespace

namespace {

// Notes what the window shows whenever the program asks a question, then
// answers as the run's host does.
class tProbingDialogHost final : public DialogHelpers::IDialogHost {
public:
    explicit tProbingDialogHost(FakeDialogHost& inner) : m_inner(inner) {}
    std::function<void(const std::string&)> OnBox;
    int MessageBox(const std::string& message, const std::string& details, int flags) override
    {
        if (OnBox)
            OnBox(message);
        return m_inner.MessageBox(message, details, flags);
    }
    int MessageDlg(const std::string& text, int dialogType, int helpContext) override
    {
        if (OnBox)
            OnBox(text);
        return m_inner.MessageDlg(text, dialogType, helpContext);
    }
    bool FileDialog(const DialogHelpers::FileDialogRequest& request, std::vector<std::string>& chosen) override
    {
        return m_inner.FileDialog(request, chosen);
    }
    bool SelectFolder(const std::string& caption, std::string& folder) override
    {
        return m_inner.SelectFolder(caption, folder);
    }
    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& text) override
    {
        return m_inner.InputQuery(caption, prompt, text);
    }
    void ShowProgressText(const std::string& text) override { m_inner.ShowProgressText(text); }
    void SetProgress(int maximum, int position) override { m_inner.SetProgress(maximum, position); }
    void HideProgress() override { m_inner.HideProgress(); }
    void ProcessEvents() override { m_inner.ProcessEvents(); }

private:
    FakeDialogHost& m_inner;
};

// What the window shows of an exercise or of home at one moment.
struct tShown {
    std::string title;        // the status strip's area name
    bool exercisePage = false;
    bool homePage = false;
    bool stripVisible = false;
    int colouredButtons = 0;  // answer buttons framed right or wrong
    std::string info;         // the page's info line
    QImage staff;             // the staff as drawn
};

tShown ShownNow(tCantorixMain& main)
{
    tShown shown;
    if (auto* title = main.findChild<QLabel*>("Label_ExerciseName"))
        shown.title = title->text().toStdString();
    if (QWidget* page = main.PageArea()->findChild<QWidget*>("Panel1"))
        shown.exercisePage = page->isVisible();
    if (QWidget* begin = main.PageArea()->findChild<QWidget*>("Button_Begin"))
        shown.homePage = begin->isVisible();
    shown.stripVisible = main.StatusStrip() != nullptr && main.StatusStrip()->isVisible();
    for (QWidget* widget : main.PageArea()->findChildren<QWidget*>()) {
        auto* choices = dynamic_cast<tMultipleChoiceWidget*>(widget);
        if (choices == nullptr || !choices->isVisible())
            continue;
        for (int i = 0; i < choices->Panel().GetButtonCount(); ++i)
            if (tFramedButtonWidget* button = choices->ButtonWidget(i);
                button != nullptr && button->isVisible() && button->Button().QuestionRelation() != qrNotSelected)
                ++shown.colouredButtons;
    }
    if (QWidget* staff = main.PageArea()->findChild<QWidget*>("Staff"); staff != nullptr && staff->isVisible())
        shown.staff = staff->grab().toImage();
    if (auto* info = main.PageArea()->findChild<QLabel*>("Label_Info"))
        shown.info = info->isVisible() ? info->text().toStdString() : std::string();
    return shown;
}

// The first answer button a user can click.
tFramedButtonWidget* FirstChoice(tCantorixMain& main)
{
    for (QWidget* widget : main.PageArea()->findChildren<QWidget*>()) {
        auto* choices = dynamic_cast<tMultipleChoiceWidget*>(widget);
        if (choices == nullptr || !choices->isVisible())
            continue;
        for (int i = 0; i < choices->Panel().GetButtonCount(); ++i)
            if (tFramedButtonWidget* button = choices->ButtonWidget(i);
                button != nullptr && button->isVisible() && button->Button().Enabled())
                return button;
    }
    return nullptr;
}

}  // namespace

// Chords answered in free practice, then home and the standard course's
// first lesson: the save question, home and the lesson each show only their
// own screen.
TEST(MainWindowScreens, FreePracticeLeavesNothingOnHomeOrOnTheLessonAfterIt)
{
    ListenerRun::tRun run{"screens_free_then_lesson"};
    tProbingDialogHost probe{run.host};
    DialogHelpers::ScopedDialogHost probing{probe};
    std::vector<std::pair<std::string, tShown>> atBoxes;
    tShown answered, home, intro, lesson;
    tCantorixMain* window = nullptr;
    probe.OnBox = [&](const std::string& message) {
        if (window != nullptr)
            atBoxes.emplace_back(message, ShownNow(*window));
    };
    bool introSeen = false;
    run.watcher.take = [&](QWidget& modal) {
        if (modal.objectName() != "tTutorLessonIntro" || window == nullptr)
            return false;
        intro = ShownNow(*window);
        introSeen = true;
        if (auto* ok = modal.findChild<QAbstractButton*>("Button_Ok"))
            QTest::mouseClick(ok, Qt::LeftButton);
        return true;
    };
    run.host.answers = {DialogHelpers::idNo};
    const int status = run.Drive([&](tCantorixMain& main, int step) -> int {
        window = &main;
        if (QApplication::activeModalWidget() != nullptr)
            return step;
        tExerciseBaseClass* ex = TalKernel ? TalKernel->CurrentExercise() : nullptr;
        switch (step) {
        case 0:
            if (TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0)
                return 0;
            main.resize(1200, 700);
            if (QAction* area = FindAction("Action_Ex1_ChordID"))
                area->trigger();
            return 1;
        case 1:
            if (ex == nullptr || TalKernel->CurrentExerciseNumber() != 1 || ex->State() != 2)
                return 1;
            PressKey(main, Qt::Key_F5);
            return 2;
        case 2:
            if (tFramedButtonWidget* button = FirstChoice(main)) {
                HandClick(button, button->rect().center());
                return 3;
            }
            return 2;
        case 3:
            answered = ShownNow(main);
            if (answered.colouredButtons == 0)
                return 3;
            if (QAction* overview = FindAction("Action_Overview"))
                overview->trigger();
            return 4;
        case 4: {
            if (TalKernel->CurrentExerciseNumber() != 0)
                return 4;
            home = ShownNow(main);
            for (QWidget* button : main.PageArea()->findChildren<QWidget*>())
                if (button->property("Tag").toInt() == 100 && button->isVisible()) {
                    HandClick(button, QPoint(8, button->height() / 2));
                    return 5;
                }
            return 4;
        }
        case 5: {
            auto* begin = main.PageArea()->findChild<QAbstractButton*>("Button_Begin");
            if (begin == nullptr || !begin->isVisible() || !begin->isEnabled())
                return 5;
            QTimer::singleShot(0, begin, [begin] { QTest::mouseClick(begin, Qt::LeftButton); });
            return 6;
        }
        case 6:
            if (!introSeen || ex == nullptr || ex->State() != 2)
                return 6;
            lesson = ShownNow(main);
            return -1;
        default:
            return -1;
        }
    });
    EXPECT_EQ(status, 0);
    // Free practice's answer was coloured; home shows home without the
    // strip's area name, icon and score bar.
    EXPECT_GT(answered.colouredButtons, 0);
    EXPECT_TRUE(home.homePage);
    EXPECT_FALSE(home.stripVisible);
    // The question about the free-practice results stands over the page
    // its title names: the area that is about to start its lesson.
    ASSERT_EQ(atBoxes.size(), 1u);
    EXPECT_EQ(atBoxes[0].first, LangText(98));
    EXPECT_EQ(atBoxes[0].second.title, "Chord Identification");
    EXPECT_TRUE(atBoxes[0].second.exercisePage);
    EXPECT_FALSE(atBoxes[0].second.homePage);
    // The lesson's introduction and the lesson show nothing of the last
    // free-practice answer.
    ASSERT_TRUE(introSeen);
    EXPECT_EQ(intro.colouredButtons, 0);
    EXPECT_EQ(lesson.colouredButtons, 0);
    // The introduction's staff is the lesson's empty one, without the old chord.
    EXPECT_FALSE(lesson.staff.isNull());
    EXPECT_TRUE(intro.staff == lesson.staff);
    EXPECT_EQ(lesson.info, "Ready");
    EXPECT_EQ(lesson.title, "Chord Identification");
    EXPECT_TRUE(lesson.stripVisible);
}
