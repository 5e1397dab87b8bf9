#include "shell/ui/qtexerciseview.h"

#include <QWidget>

#include <gtest/gtest.h>

#include "exercises/view.h"
#include "shell/ui/cantorixmain.h"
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
        EXPECT_TRUE(w->isHidden()) << name;
    }
}

}  // namespace
