/*
 * Checks the rules that decide whether a tip window opens and which answer comes back, with a
 * recording dialog in place of a real one. The fixture fills in the tip and button texts and
 * enables the tips, then the tests call tTipFormRules and read what it left in the dialog and in
 * the settings mask. The mask lives in the global settings record, so the fixture saves it and
 * puts it back. The last test needs no fixture, since it checks link resolution alone.
 */
#include "shell/tips.h"

#include <gtest/gtest.h>

#include "core/programsettings.h"
#include "platform/langtexts.h"
#include "shell/langassign.h"

namespace {

// The setters keep their last values for the expectations, while showing, closeWithOk and tick are
// set by a test beforehand to play the user.
class FakeTipForm final : public Tips::ITipForm {
public:
    bool showing = false;
    bool closeWithOk = false;
    bool tick = false;
    int shown = 0;
    std::string text;
    bool lamp = false, checkVisible = false, okVisible = false, okDefault = false, cancelDefault = false;
    std::string checkCaption, okCaption, cancelCaption;
    int cancelLeft = -1;

    bool Showing() const override { return showing; }
    void SetText(const std::string& markup) override { text = markup; }
    void SetLampVisible(bool on) override { lamp = on; }
    void SetCheckBox(bool visible, const std::string& caption) override
    {
        checkVisible = visible;
        checkCaption = caption;
    }
    // A tick counts only while the box is visible, so a leftover tick cannot switch off a tip from
    // a window without the box.
    bool CheckBoxTicked() const override { return checkVisible && tick; }
    void SetOkButton(bool visible, const std::string& caption, bool isDefault) override
    {
        okVisible = visible;
        okCaption = caption;
        okDefault = isDefault;
    }
    void SetCancelButton(int left, const std::string& caption, bool isDefault) override
    {
        cancelLeft = left;
        cancelCaption = caption;
        cancelDefault = isDefault;
    }
    // Returns at once instead of waiting, and counts the call: shown is how the tests tell a
    // default answer from one given in the dialog.
    bool ShowModal() override
    {
        ++shown;
        return closeWithOk;
    }
};

class TipsTest : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so both text scopes already exist when the
    // texts below are written.
    TipsTest()
    {
        for (int i = 0; i < Tips::kTipCount; ++i)
            Language::ShellTexts().TipTexts[static_cast<std::size_t>(i)] = "Tip <b>" + std::to_string(i) + "</b>";
        SetLangText(5309, "Do not show this again");
        SetLangText(5116, "OK");
        SetLangText(5117, "Cancel");
        SetLangText(95, "Close");
        m_savedMask = ProgramSettingsRec.Longword(kPsTipsMask);
        ProgramSettingsRec.SetLongword(kPsTipsMask, 0xFFFFFF);
    }
    ~TipsTest() override { ProgramSettingsRec.SetLongword(kPsTipsMask, m_savedMask); }
    std::uint32_t Mask() const { return ProgramSettingsRec.Longword(kPsTipsMask); }

    LangTexts::ScopedLangTexts langTexts;
    Language::ScopedShellTexts shellTexts;
    FakeTipForm form;
    // OK at 170, Cancel at 266, both 85 wide at design.
    Tips::tTipButtons buttons = Tips::ArrangeTipButtons(170, 85, 266, 85);
    // Holds a reference to form and takes the arranged buttons, so it must stay declared after
    // both.
    Tips::tTipFormRules rules{form, buttons};
    std::uint32_t m_savedMask = 0;
};

// With equal widths the swap simply exchanges the left edges 170 and 266.
TEST_F(TipsTest, OkStandsRightOfCancelAndAHintsCloseTakesOksPlace)
{
    EXPECT_EQ(buttons.okLeft, 266);
    EXPECT_EQ(buttons.cancelLeft, 170);
    rules.SetupButtons(true);
    EXPECT_TRUE(form.okVisible);
    EXPECT_TRUE(form.okDefault);
    EXPECT_EQ(form.cancelLeft, 170);
    EXPECT_EQ(form.cancelCaption, "Cancel");
    EXPECT_FALSE(form.cancelDefault);
    rules.SetupButtons(false);
    EXPECT_FALSE(form.okVisible);
    EXPECT_EQ(form.cancelLeft, 266);
    EXPECT_EQ(form.cancelCaption, "Close");
    EXPECT_TRUE(form.cancelDefault);
}

TEST_F(TipsTest, HintAnswersWhetherTheBoxIsUntickedAndTickingClearsItsBit)
{
    EXPECT_TRUE(rules.ShowTip(6, false, false));
    EXPECT_EQ(form.text, "Tip <b>6</b>");
    EXPECT_TRUE(form.lamp);
    EXPECT_EQ(form.checkCaption, "Do not show this again");
    EXPECT_EQ(Mask(), 0xFFFFFFu);

    form.tick = true;
    EXPECT_FALSE(rules.ShowTip(6, false, true));
    // Bit 6 is 0x40, so the mask goes from 0xFFFFFF to 0xFFFFBF and the other tips stay on.
    EXPECT_EQ(Mask(), 0xFFFFFFu & ~(1u << 6));
    EXPECT_EQ(form.shown, 2);
    EXPECT_TRUE(rules.ShowTip(6, false, true));   // off now: default, nothing shown
    EXPECT_EQ(form.shown, 2);
}

// The tick is stored even though the question was cancelled. The first call returns the cancel,
// false; the second finds bit 3 cleared and returns the default, true, with shown still at 1.
TEST_F(TipsTest, CancelledQuestionWithTheBoxTickedThenGivesTheDefaultWithoutAWindow)
{
    form.tick = true;
    form.closeWithOk = false;
    EXPECT_FALSE(rules.ShowTip(3, true, true));
    EXPECT_FALSE(Tips::TipEnabled(3));
    EXPECT_TRUE(rules.ShowTip(3, true, true));
    EXPECT_EQ(form.shown, 1);
    form.tick = false;
    form.closeWithOk = true;
    EXPECT_TRUE(rules.ShowTip(4, true, false));
}

TEST_F(TipsTest, FullMaskShowsAllThirteenAndHigherBitsChangeNothing)
{
    for (int tip = 0; tip < Tips::kTipCount; ++tip)
        EXPECT_TRUE(rules.ShowTip(tip, false, false)) << tip;
    EXPECT_EQ(form.shown, 13);
    // Numbers from 13 up fail the range check before the mask is read, so 13 and 20 return their
    // differing defaults although the mask has their bits set.
    EXPECT_TRUE(rules.ShowTip(13, false, true));
    EXPECT_FALSE(rules.ShowTip(20, true, false));
    EXPECT_EQ(form.shown, 13);
    ProgramSettingsRec.SetLongword(kPsTipsMask, 0xFFFFE000u);   // only bits above 12
    EXPECT_FALSE(Tips::TipEnabled(13));
    EXPECT_TRUE(rules.ShowTip(1, false, true));
    EXPECT_EQ(form.shown, 13);
}

TEST_F(TipsTest, NoTextOrAShowingWindowGivesTheDefault)
{
    Language::ShellTexts().TipTexts[5].clear();
    EXPECT_TRUE(rules.ShowTip(5, true, true));
    form.showing = true;
    EXPECT_FALSE(rules.ShowTip(2, true, false));
    // A plain text is dropped while the window shows; it is not queued, so the later count is 1
    // and not 2.
    rules.ShowTipText("Hello");
    EXPECT_EQ(form.shown, 0);
    form.showing = false;
    rules.ShowTipText("Hello<br>there");
    EXPECT_EQ(form.shown, 1);
    EXPECT_FALSE(form.checkVisible);
    EXPECT_FALSE(form.lamp);
    EXPECT_EQ(form.cancelCaption, "Close");
}

// A local path must come out as a web address too: it has no "@", so it gets the web prefix and
// cannot start a program.
TEST(TipLinks, MailForAtSignsOtherwiseAWebAddress)
{
    struct Case {
        const char* link;
        tLinkLabelHandler::tLinkKind kind;
        const char* target;
    };
    const Case cases[] = {
        {"support@example.org", tLinkLabelHandler::tLinkKind::lkMail, "support@example.org"},
        {"www.example.org/help", tLinkLabelHandler::tLinkKind::lkWeb, "http://www.example.org/help"},
        {"https://example.org", tLinkLabelHandler::tLinkKind::lkWeb, "https://example.org"},
        {"/usr/bin/xterm", tLinkLabelHandler::tLinkKind::lkWeb, "http:///usr/bin/xterm"},
    };
    for (const Case& c : cases) {
        const auto link = Tips::ResolveTipLink(c.link);
        EXPECT_EQ(link.Kind, c.kind) << c.link;
        EXPECT_EQ(link.Target, c.target) << c.link;
    }
}

}  // namespace
