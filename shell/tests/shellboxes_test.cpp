/*
 * Tests error boxes, the reminder about an old program file, the feedback mail and the choice of
 * document kind by extension. The fixture puts a fake dialog host and a text table in place for
 * the length of a test, so that boxes land in a list instead of on screen. Tests that would start
 * a browser or mail program install a recording runner and look at the commands it collected.
 */
#include <chrono>
#include <cstdio>
#include <set>
#include <ctime>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "core/programsettings.h"
#include "core/tests/fake_dialog_host.h"
#include "platform/langtexts.h"
#include "platform/tests/temp_folder.h"
#include "platform/shellcmd.h"
#include "shell/document.h"
#include "shell/feedback.h"
#include "shell/exceptionreport.h"
#include "shell/tips.h"
#include "shell/updatereminder.h"
#include "users/updatecheck.h"

namespace {

class ShellBoxes : public ::testing::Test {
protected:
    FakeDialogHost host;
    // Declared after host, which it takes: members are built in this order and destroyed in
    // reverse.
    DialogHelpers::ScopedDialogHost scoped{host};
    LangTexts::ScopedLangTexts texts;
};

TEST_F(ShellBoxes, ExceptionWhileReportingGoesToStderr)
{
    struct NestingHost : DialogHelpers::IDialogHost {
        std::vector<FakeDialogHost::Box> boxes;
        int MessageBox(const std::string& m, const std::string& d, int f) override
        {
            boxes.push_back({m, d, f});
            // Reports again only from the first box, so a nested box would show up as a second
            // entry but could not recurse without end.
            if (boxes.size() == 1)
                ExceptionReport::Report("second");   // a timer throwing while the box is open
            return DialogHelpers::idOk;
        }
        int MessageDlg(const std::string&, int, int) override { return 0; }
        bool FileDialog(const DialogHelpers::FileDialogRequest&, std::vector<std::string>&) override { return false; }
        bool SelectFolder(const std::string&, std::string&) override { return false; }
        bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
        void ShowProgressText(const std::string&) override {}
        void SetProgress(int, int) override {}
        void HideProgress() override {}
        void ProcessEvents() override {}
    } nesting;
    DialogHelpers::ScopedDialogHost inner(nesting);
    ExceptionReport::Report("first");
    ASSERT_EQ(nesting.boxes.size(), 1u);
    EXPECT_EQ(nesting.boxes[0].message, "Custom Exception");
    EXPECT_EQ(nesting.boxes[0].details, "first");
    // The reporting state must end with the first box; the third report below then gets a box of
    // its own.
    EXPECT_FALSE(ExceptionReport::Reporting());
    ExceptionReport::Report("third");
    EXPECT_EQ(nesting.boxes.size(), 2u);
}

bool g_tipAnswer = true;
int g_tipsShown = 0;
bool AnswerTip(int, bool, bool)
{
    ++g_tipsShown;
    return g_tipAnswer;
}

TEST_F(ShellBoxes, OldProgramReminder)
{
    TempFolder temp{"reminder"};
    const std::string file = temp.Path() + "cantorix";
    std::ofstream(file) << "x";
    const std::time_t now = std::time(nullptr);
    // The extra five minutes keep the age just above whole days. The file time is taken slightly
    // after now, so without them a file 120 days old could count as 119.
    const auto ageDays = [&](int days) {
        const auto when = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * days) -
                          std::chrono::minutes(5);
        std::filesystem::last_write_time(file, when);
    };
    Tips::SetTipWindow(AnswerTip);
    ProgramSettingsRec.SetLongword(kPsTipsMask, 0xFFFFFFFFu);
    ShellCmd::RecordingRunner browser;
    ShellCmd::ScopedRunner scopedBrowser(browser);
    struct Case {
        int days;
        bool firstRun;
        bool tipOn;
        int tips;
        std::size_t pages;
    };
    // The tip needs more than 120 days: 120 shows nothing, 121 does. A first run keeps it quiet at
    // 121 days, and a cleared tip bit does so even at 200.
    const Case cases[] = {
        {120, false, true, 0, 0}, {121, false, true, 1, 1}, {121, true, true, 0, 0}, {200, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        ageDays(c.days);
        EXPECT_EQ(UpdateReminder::ProgramFileAgeDays(file, now), c.days);
        ProgramSettingsRec.SetLongword(kPsTipsMask, c.tipOn ? 0xFFFFFFFFu : ~(1u << 11));
        g_tipsShown = 0;
        host.boxes.clear();
        browser.commands.clear();
        UpdateReminder::AutoUpdateCheck(c.firstRun, file, now);
        EXPECT_EQ(g_tipsShown, c.tips) << c.days;
        // Yes to the tip opens this build's update page in the browser.
        ASSERT_EQ(browser.commands.size(), c.pages) << c.days;
        if (c.pages > 0)
            EXPECT_EQ(browser.commands[0].back(), CheckForUpdate::BuildUpdateUrl());
        EXPECT_TRUE(host.boxes.empty()) << c.days;
    }
    // The tip window and the settings record are globals that outlive the fixture, so they are
    // reset for the tests that follow.
    Tips::SetTipWindow(nullptr);
    ProgramSettingsRec = tProgramSettingsRec();
}

// The last extension alone decides, and its case matters: b.tal.txt is no setup, and a bare tal
// has no extension at all.
TEST(Documents, OnlyLowerCaseSetupAndCourseExtensions)
{
    EXPECT_EQ(Documents::KindOf("/a/b.tal"), Documents::tDocumentKind::ExerciseSetup);
    EXPECT_EQ(Documents::KindOf("/a/Stdtut_en.tut"), Documents::tDocumentKind::Course);
    EXPECT_EQ(Documents::KindOf("/a/b.TAL"), Documents::tDocumentKind::None);
    EXPECT_EQ(Documents::KindOf("/a/b.tal.txt"), Documents::tDocumentKind::None);
    EXPECT_EQ(Documents::KindOf("tal"), Documents::tDocumentKind::None);
}

}  // namespace

namespace {

TEST_F(ShellBoxes, FeedbackMailOnlyStatusZeroSucceeds)
{
    texts.Texts().Set(Feedback::kTxtWriteByHand, "Write to %s");
    struct Case {
        bool started;
        int status;
        bool ok;
    };
    // A mail program that does not start and one that ends with status 1 or 3 are treated alike:
    // one box with the address to write to. Success stays silent.
    const Case cases[] = {{true, 0, true}, {true, 1, false}, {true, 3, false}, {false, -1, false}};
    for (const auto& c : cases) {
        ShellCmd::RecordingRunner runner;
        runner.result = {c.started, c.status};
        ShellCmd::ScopedRunner scopedRunner(runner);
        host.boxes.clear();
        Feedback::SendFeedbackMail();
        ASSERT_EQ(runner.commands.size(), 1u);
        EXPECT_EQ(runner.commands[0][0], "xdg-email");
        ASSERT_EQ(host.boxes.size(), c.ok ? 0u : 1u);
        if (!c.ok)
            EXPECT_EQ(host.boxes[0].message, std::string("Write to ") + Feedback::kDefaultAddress);
    }
}

}  // namespace
