/*
 * Runs the tip window through its real modal path and checks its layout, its text and the answer
 * it gives. Each test queues a zero-delay callback and then calls ShowTip, whose event loop runs
 * the callback while the window is up; the callback inspects the form and clicks a button, which
 * lets ShowTip return. The fixture supplies the texts and the tips mask that both tests depend on.
 */
#include "shell/ui/tipform.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>

#include <gtest/gtest.h>

#include "core/programsettings.h"
#include "platform/langtexts.h"
#include "shell/langassign.h"
#include "shell/ui/application.h"
#include "shell/ui/tests/test_app.h"

namespace {

class TipformTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        EnsureTestApplication();
    }
    TipformTest() : m_savedMask(ProgramSettingsRec.Longword(kPsTipsMask))
    {
        // Tips 6 and 11 must start enabled, whatever mask was stored before, or ShowTip would
        // return without a window.
        ProgramSettingsRec.SetLongword(kPsTipsMask, 0xFFFFFF);
        Language::ShellTexts().TipTexts[6] = "Press <b>F5</b><br>for a new question. <link>www.example.org</link>";
        SetLangText(5309, "Do not show this tip again");
        SetLangText(5116, "OK");
        SetLangText(5117, "Cancel");
        SetLangText(95, "Close");
        tTipform::Install(nullptr);
    }
    ~TipformTest() override
    {
        tTipform::Uninstall();
        ProgramSettingsRec.SetLongword(kPsTipsMask, m_savedMask);
    }
    // Built before the constructor body writes any text and destroyed after the destructor body,
    // so both scopes also cover Uninstall.
    LangTexts::ScopedLangTexts langTexts;
    Language::ScopedShellTexts shellTexts;
    std::uint32_t m_savedMask;
};

TEST_F(TipformTest, HintShowsOneCloseButtonWhereOkStandsAndTickingSwitchesTheTipOff)
{
    // The first tip creates the window; close it from the event loop.
    bool seen = false;
    QTimer::singleShot(0, [&] {
        tTipform* form = tTipform::Instance();
        ASSERT_NE(form, nullptr);
        seen = form->isVisible();
        EXPECT_TRUE(form->OkButton()->isHidden());
        EXPECT_EQ(form->CancelButton()->text(), "Close");
        EXPECT_EQ(form->CancelButton()->x(), 266);
        EXPECT_TRUE(form->CancelButton()->isDefault());
        EXPECT_TRUE(form->TextLabel()->text().contains("<b>F5</b><br>"));
        // The link pair in the tip text must come out as an anchor with the enclosed text as its
        // href.
        EXPECT_TRUE(form->TextLabel()->text().contains("<a href=\"www.example.org\""));
        form->grab().save("/tmp/tipform_hint.png");
        form->HideTipBox()->setChecked(true);
        form->CancelButton()->click();
    });
    EXPECT_FALSE(Tips::ShowTip(6, false, true));
    EXPECT_TRUE(seen);
    EXPECT_FALSE(Tips::TipEnabled(6));
    EXPECT_TRUE(Tips::ShowTip(6, false, true));   // off: nothing shown
}

TEST_F(TipformTest, QuestionPutsOkRightOfCancel)
{
    Language::ShellTexts().TipTexts[11] = "Check for a newer version?";
    QTimer::singleShot(0, [&] {
        tTipform* form = tTipform::Instance();
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->OkButton()->isVisible());
        EXPECT_GT(form->OkButton()->x(), form->CancelButton()->x());
        EXPECT_TRUE(form->OkButton()->isDefault());
        form->grab().save("/tmp/tipform_question.png");
        form->OkButton()->click();
    });
    // Clicking OK yields true, and with the box left unticked the tip stays enabled.
    EXPECT_TRUE(Tips::ShowTip(11, true, false));
    EXPECT_TRUE(Tips::TipEnabled(11));
}

}  // namespace
