/*
 * Exercises the page's view and the common form it sits on without a main window or a running
 * exercise. Each test first makes sure the Qt application exists, because widgets cannot be built
 * without one, then builds the form and looks its parts up by object name. Where a view is needed
 * it is declared after the form it refers to, so it is destroyed first. Timer handlers are called
 * by hand, so no test waits for an event loop.
 */
#include "shell/ui/qtexerciseview.h"

#include <QWidget>

#include <string_view>

#include <gtest/gtest.h>

#include "exercises/view.h"
#include "shell/ui/answerinstruments.h"
#include "shell/ui/cantorixmain.h"
#include "shell/ui/qtaction.h"
#include "shell/ui/routingtargets.h"
#include "shell/ui/talmaincommon.h"
#include "shell/ui/tests/test_app.h"

namespace {

TEST(ExerciseView, TheAnswerTimeLimitCountsDownInItsTagAndStopsAtZero)
{
    EnsureTestApplication();
    tTalMainCommon common;
    tQtExerciseView view(common);
    TMainTimer* limit = view.View.QuestionTimeLimitTimer;
    ASSERT_NE(limit, nullptr);
    ASSERT_TRUE(limit->OnTimer());
    // The tag holds the ticks left: from 2 the first call leaves 1 with the timer running, the
    // second reaches 0 and switches it off.
    limit->SetTag(2);
    limit->SetEnabled(true);
    limit->OnTimer()(*limit);
    EXPECT_EQ(limit->Tag(), 1);
    EXPECT_TRUE(limit->Enabled());
    limit->OnTimer()(*limit);   // no exercise to hand in: it only stops
    EXPECT_EQ(limit->Tag(), 0);
    EXPECT_FALSE(limit->Enabled());
}

TEST(ExerciseView, TheAutomaticNewQuestionStopsItsTimerFirst)
{
    EnsureTestApplication();
    tTalMainCommon common;
    tQtExerciseView view(common);
    TMainTimer* next = view.View.AutoNewQuestTimer;
    ASSERT_NE(next, nullptr);
    // Switched on first, so the final check passes only if the handler itself turned the timer
    // off.
    next->SetEnabled(true);
    next->OnTimer()(*next);
    EXPECT_FALSE(next->Enabled());
}

TEST(ExerciseView, ThePageHoldsTheAnswerInstrumentsHiddenUntilAnExerciseShowsThem)
{
    EnsureTestApplication();
    tTalMainCommon common;
    for (const char* name : {"Piano", "Staff", "Guitar", "SolfegeKeyboard", "MultipleChoice", "ChordQuality", "TextInstrument",
                             "ButtonA", "ShapeB"}) {
        QWidget* w = common.Panel1()->findChild<QWidget*>(name);
        ASSERT_NE(w, nullptr) << name;
        // isHidden() reads the widget's own flag; isVisible() would be false here anyway, as the
        // panel is never shown.
        EXPECT_TRUE(w->isHidden()) << name;
    }
}

// The imitation exercises draw their bar strip through the view; without the
// widget they run with no strip at all.
TEST(ExerciseView, TheBarStripIsTheViewsBarPaintBox)
{
    EnsureTestApplication();
    tTalMainCommon common;
    tQtExerciseView view(common);
    auto* bars = common.Panel1()->findChild<QWidget*>("PaintBox_Bars");
    ASSERT_NE(bars, nullptr);
    EXPECT_TRUE(bars->isHidden());
    ASSERT_NE(view.View.PaintBox_Bars, nullptr);
    // Shown through the view but checked on the widget found by name, which proves both lead to
    // the same one.
    view.View.PaintBox_Bars->SetVisible(true);
    EXPECT_FALSE(bars->isHidden());
    EXPECT_TRUE(view.View.PaintBox_Bars->Visible());
}

TEST(ExerciseView, MidiInputReachesTheCommonFormsKeyboardWithTheKernelsOptions)
{
    EnsureTestApplication();
    {
        // The inner block ends the form's life before the last check.
        tTalMainCommon common;
        EXPECT_EQ(&KernelRouting::Targets(), static_cast<IRoutingTargets*>(&common.RoutingTargets()));
        KernelRouting::Targets().MidiInputSetOptions(750, false);
        EXPECT_EQ(common.AnswerInstruments().MidiInput().InsertTime, 750);
        EXPECT_FALSE(common.AnswerInstruments().MidiInput().OneNoteInput);
        KernelRouting::Targets().AudioInputSetInsertTime(400);
        EXPECT_EQ(common.AnswerInstruments().AudioInput().InsertTime, 400);
        int beats = -1;
        // Packs both arguments into one number: beat 2 of 4 gives 24, swapped arguments would give
        // 42, and -1 means no call came.
        common.RoutingTargets().OnMetronomeBeat = [&beats](int beat, int perBar) { beats = beat * 10 + perBar; };
        KernelRouting::Targets().SetMetronomeBeat(2, 4);
        EXPECT_EQ(beats, 24);
    }
    // Gone with the form: the silent targets again.
    EXPECT_EQ(dynamic_cast<tQtRoutingTargets*>(&KernelRouting::Targets()), nullptr);
}

}  // namespace

// The engine checks the action of the area it switches to and leaves the
// others to the group: the Exercises menu then marks one entry only.
TEST(ExerciseView, CheckingAnAreaUnchecksTheHomeScreenAndTheOtherAreas)
{
    EnsureTestApplication();
    tTalMainCommon common;
    // The home screen comes first and last, so leaving it and returning to it are both covered.
    const char* const areas[] = {"Action_Overview", "Action_Ex1_ChordID", "Action_Ex8_Scales", "Action_Overview"};
    for (const char* area : areas) {
        tQtAction(common.Action(area)).SetChecked(true);
        // Action_Ex2_IntvID is never checked, so it must stay unchecked in every round.
        for (const char* other : {"Action_Overview", "Action_Ex1_ChordID", "Action_Ex8_Scales", "Action_Ex2_IntvID"})
            EXPECT_EQ(common.Action(other)->isChecked(), std::string_view(other) == area) << area << " then " << other;
    }
}
