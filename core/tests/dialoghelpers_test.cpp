/*
 * Runs the dialog helpers against a FakeDialogHost installed through ScopedDialogHost. A test
 * queues the answers, calls the helper, and then reads the recorded boxes and requests as well as
 * the result and the caller's variable. Answers have to be queued before the call, because the
 * fake replies at once and an empty queue means cancelled. The text and placement helpers need no
 * host and are checked with plain values.
 */
#include "core/dialoghelpers.h"

#include <string>

#include <gtest/gtest.h>

#include "core/progress.h"
#include "core/tests/fake_dialog_host.h"
#include "platform/langtexts.h"
#include "platform/tests/temp_folder.h"

using namespace DialogHelpers;

TEST(DialogHelpers, InfoMessageUsesInformationFlagsAndRestoresHost)
{
    FakeDialogHost fake;
    {
        ScopedDialogHost scope(fake);
        ShowInfoMessage("Error loading language file", "no such file");
        // No answer is queued, so idCancel is the fake's defaultAnswer and shows that the helper
        // hands on the host's result.
        EXPECT_EQ(ShowAppMessageBox("Title", "Question", "", mbYesNo), idCancel);
    }
    // ASSERT ends the test here if a box is missing; the indexing below would otherwise read past
    // the end of the vector.
    ASSERT_EQ(fake.boxes.size(), 2u);
    EXPECT_EQ(fake.boxes[0].message, "Error loading language file");
    EXPECT_EQ(fake.boxes[0].details, "no such file");
    EXPECT_EQ(fake.boxes[0].flags, mbIconInformation);
    EXPECT_EQ(fake.boxes[1].message, "Question");   // the title overload drops the title
    // The scope has ended, so this message must no longer reach the fake: the count stays at 2.
    ShowInfoMessage("after scope", "");
    EXPECT_EQ(fake.boxes.size(), 2u);
}

TEST(DialogHelpers, TextHelpers)
{
    struct StripCase { const char* in; const char* out; };
    // A single '&' disappears, while a doubled one stands for a real '&' and leaves one behind.
    for (const auto& c : {StripCase{"&Open", "Open"}, StripCase{"Save &as", "Save as"},
                          StripCase{"A&&B", "A&B"}, StripCase{"Plain", "Plain"}, StripCase{"", ""}})
        EXPECT_EQ(StripAccelerator(c.in), c.out) << c.in;

    struct ExtCase { const char* filter; const char* ext; };
    // The extension comes from the first pattern after the bar, so "*.xml; *.mxl" gives "xml". No
    // bar, no dot, or a '*' as extension gives an empty result.
    for (const auto& c : {ExtCase{"Cantorix 6.1|*.tut", "tut"}, ExtCase{"Cantorix export|*.cxz", "cxz"},
                          ExtCase{"no bar", ""}, ExtCase{"MusicXML|*.xml; *.mxl", "xml"},
                          ExtCase{"MusicXML|*.musicxml", "musicxml"}, ExtCase{"All|*.*", ""}, ExtCase{"Odd|*", ""},
                          ExtCase{"Short|*.h", "h"}})
        EXPECT_EQ(DefaultExtFromFilter(c.filter), c.ext) << c.filter;
}

TEST(DialogHelpers, PercentTextFollowsLanguageText)
{
    LangTexts::ScopedLangTexts texts;
    SetLangText(kTxtPercent, "Zoom");
    EXPECT_EQ(FormatPercentText(75), "Zoom 75%");
    SetLangText(kTxtPercent, "broken %s");   // a faulty translation must not crash
    // The single number is used up by the first placeholder, %s, so the %d after it stays in the
    // text as it is.
    EXPECT_EQ(FormatPercentText(5), "broken 5 %d%");
}

TEST(DialogHelpers, FileDialogRequestsCarryOptionsFilterAndTitle)
{
    FakeDialogHost fake;
    ScopedDialogHost scope(fake);
    std::string name = "start.cxz";
    // One answer for two calls: the first dialog is confirmed, the second finds the queue empty
    // and counts as cancelled.
    fake.fileAnswers.push_back({"/tmp/chosen.cxz"});
    EXPECT_TRUE(ExecuteFileDialog(true, name, "/tmp", "Cantorix export|*.cxz", "&Export", 0x4));
    EXPECT_EQ(name, "/tmp/chosen.cxz");
    EXPECT_FALSE(ExecuteFileDialog(false, name, "/home", "SoundFonts 2|*.sf2", "Add"));
    EXPECT_EQ(name, "/tmp/chosen.cxz");   // unchanged when cancelled

    ASSERT_EQ(fake.fileRequests.size(), 2u);
    const auto& save = fake.fileRequests[0];
    EXPECT_TRUE(save.save);
    // The caller's 0x4 is kept and saving adds 0x102, which makes 0x106. The open request below
    // passes no options of its own and carries 0x200.
    EXPECT_EQ(save.options, 0x4 | 0x102);
    EXPECT_EQ(save.fileName, "start.cxz");
    EXPECT_EQ(save.initialFolder, "/tmp");
    EXPECT_EQ(save.defaultExt, "cxz");
    // The title was passed as "&Export"; the accelerator mark is stripped before it reaches the
    // host.
    EXPECT_EQ(save.title, "Export");
    const auto& open = fake.fileRequests[1];
    EXPECT_FALSE(open.save);
    EXPECT_EQ(open.options, 0x200);
    EXPECT_EQ(open.defaultExt, "sf2");
}

TEST(DialogHelpers, MultiOpenClearsListAndFillsItOnConfirm)
{
    FakeDialogHost fake;
    ScopedDialogHost scope(fake);
    // The stale entry shows that the list is emptied even on cancel, unlike the single-file
    // dialog, which leaves the name alone.
    std::vector<std::string> files{"stale"};
    EXPECT_FALSE(ExecuteMultiOpenDialog(files, "Import", "", "MusicXML|*.xml; *.mxl"));
    EXPECT_TRUE(files.empty());
    fake.fileAnswers.push_back({"/a.xml", "/b.mxl"});
    EXPECT_TRUE(ExecuteMultiOpenDialog(files, "Import", "", "MusicXML|*.xml; *.mxl"));
    EXPECT_EQ(files, (std::vector<std::string>{"/a.xml", "/b.mxl"}));
    EXPECT_TRUE(fake.fileRequests.back().multiSelect);
    // 0x240 is the 0x200 of a single open dialog plus 0x40 for this multiple one.
    EXPECT_EQ(fake.fileRequests.back().options, 0x240);
}

TEST(DialogHelpers, SelectFolderAndInputKeepValueWhenCancelled)
{
    FakeDialogHost fake;
    ScopedDialogHost scope(fake);
    std::string folder = "/start";
    EXPECT_FALSE(SelectFolder("Where?", folder));
    EXPECT_EQ(folder, "/start");
    fake.folderAnswers.push_back("/chosen");
    EXPECT_TRUE(SelectFolder("Where?", folder));
    EXPECT_EQ(folder, "/chosen");
    // Both dialogs started at "/start": the cancelled one had not changed the folder, and the fake
    // records the start before it writes the choice.
    EXPECT_EQ(fake.folderStarts, (std::vector<std::string>{"/start", "/start"}));

    std::string text = "Class A";
    // With a string as last argument this overload asks for text through InputQuery; the one
    // further down takes a dialog type and ends in MessageDlg, which draws on a different queue.
    EXPECT_FALSE(ShowMessageDlg("Rename", "Name:", text));
    EXPECT_EQ(text, "Class A");
    fake.inputAnswers.push_back("Class B");
    EXPECT_TRUE(ShowMessageDlg("Rename", "Name:", text));
    EXPECT_EQ(text, "Class B");

    fake.answers.push_back(idOk);
    EXPECT_EQ(ShowMessageDlg("Done", mtInformation, 0), idOk);
    EXPECT_EQ(fake.messageDlgTypes.back(), mtInformation);
}

// Gives each test a real folder in which just "old.tut" exists, so that the overwrite question
// depends on the path chosen.
class SaveCourseDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteText(m_existing, "x");
        SetLangText(kTxtOverwriteQuestion, "Overwrite %s?");
    }

    // The order of these members matters, as they are built from top to bottom: m_scope needs
    // m_fake, and both paths below are made from m_temp.
    LangTexts::ScopedLangTexts m_texts;
    FakeDialogHost m_fake;
    ScopedDialogHost m_scope{m_fake};
    TempFolder m_temp{"dialogs"};
    // The folder as a user picks it, without the closing '/'.
    const std::string m_dir = m_temp.Path().substr(0, m_temp.Path().size() - 1);
    const std::string m_existing = m_temp.Path("old.tut");
};

TEST_F(SaveCourseDialog, NoToOverwriteShowsDialogAgainWithChosenName)
{
    // The first answer names the existing file and idNo refuses to overwrite it, which brings up
    // the dialog again for the second answer.
    m_fake.fileAnswers.push_back({m_existing});
    m_fake.fileAnswers.push_back({m_dir + "/new.tut"});
    m_fake.answers.push_back(idNo);
    std::string name = "proposal.tut";
    EXPECT_TRUE(ExecuteSaveCourseOrSetupDialog(m_dir, name, true));
    EXPECT_EQ(name, m_dir + "/new.tut");

    ASSERT_EQ(m_fake.fileRequests.size(), 2u);
    EXPECT_EQ(m_fake.fileRequests[0].fileName, "proposal.tut");
    // The second dialog proposes the name just refused, not the original proposal.
    EXPECT_EQ(m_fake.fileRequests[1].fileName, m_existing);
    EXPECT_EQ(m_fake.fileRequests[0].filter, "Cantorix 6.1|*.tut");
    EXPECT_EQ(m_fake.fileRequests[0].initialFolder, m_dir);
    EXPECT_EQ(m_fake.fileRequests[0].options & ofOverwritePrompt, 0);   // asked once, by us
    ASSERT_EQ(m_fake.boxes.size(), 1u);   // the new file is not asked about
    EXPECT_EQ(m_fake.boxes[0].message, "Overwrite " + m_existing + "?");
    EXPECT_EQ(m_fake.boxes[0].flags, 52);
}

TEST_F(SaveCourseDialog, YesOverwritesAndCancelKeepsName)
{
    m_fake.fileAnswers.push_back({m_existing});
    m_fake.answers.push_back(idYes);
    std::string name;
    EXPECT_TRUE(ExecuteSaveCourseOrSetupDialog(m_dir, name, true));
    EXPECT_EQ(name, m_existing);

    std::string setup = "keep.tal";
    // "old.tal" is not on disk, so no question comes up and no answer has to be queued for it.
    m_fake.fileAnswers.push_back({m_dir + "/old.tal"});
    EXPECT_TRUE(ExecuteSaveCourseOrSetupDialog(m_dir, setup, false));
    EXPECT_EQ(m_fake.fileRequests.back().filter, "Cantorix 6.1|*.tal");
    EXPECT_EQ(m_fake.fileRequests.back().defaultExt, "tal");

    setup = "keep.tal";
    EXPECT_FALSE(ExecuteSaveCourseOrSetupDialog(m_dir, setup, false));   // cancelled
    EXPECT_EQ(setup, "keep.tal");
}

TEST(DialogHelpers, ControlPlacement)
{
    {   // C at 10 width 100, x 20: P at 127
        ControlBox p(0, 50), a(0, 30), c(10, 100);
        // c moves to 20 and ends at 120, and p follows 7 further on. a ends at 80 + 30 = 110,
        // where c ended before the move.
        PlaceControlsInRow(p, a, c, 20);
        EXPECT_EQ(a.left, 80);
        EXPECT_EQ(c.left, 20);
        EXPECT_EQ(p.left, 127);
    }
    {   // [OK 200..275][gap 6][Cancel 281..356][gap][Help 362..437] -> Help, Cancel, OK
        ControlBox ok(200, 75), cancel(281, 75), help(362, 75);
        // The right edge is 362 + 75 = 437, so ok goes to 437 - 75 = 362. Cancel keeps its old gap
        // of 281 - 275 = 6 to ok, and help goes to the given 8.
        RightAlignButtonPair(ok, &cancel, help, 8);
        EXPECT_EQ(ok.left, 362);
        EXPECT_EQ(cancel.left, 362 - 6 - 75);
        EXPECT_EQ(help.left, 8);
        ControlBox a(0, 40), c(100, 60);
        // Without a middle button only the outer two move: c ended at 160, so a goes to 160 - 40 =
        // 120.
        RightAlignButtonPair(a, nullptr, c, 5);
        EXPECT_EQ(a.left, 120);
        EXPECT_EQ(c.left, 5);
    }
    {   // different widths: right edges are exchanged
        ControlBox ok(100, 60), cancel(170, 80);
        // The pair still spans 100 to 250 afterwards: cancel starts at 100 and ok ends at 250,
        // which puts its left at 190.
        SwapControlsHorizontally(ok, cancel);
        EXPECT_EQ(cancel.left, 100);
        EXPECT_EQ(ok.left, 170 + 80 - 60);
    }
}

TEST(DialogHelpers, ProgressGoesToHost)
{
    FakeDialogHost fake;
    ScopedDialogHost scope(fake);
    Progress::ShowProgressText("Importing songs");
    EXPECT_TRUE(fake.progressVisible);
    // Maximum and position differ so that swapped arguments would show.
    Progress::SetProgress(9, 4);
    EXPECT_EQ(fake.progressMax, 9);
    EXPECT_EQ(fake.progressPos, 4);
    Progress::HideProgress();
    EXPECT_FALSE(fake.progressVisible);
    EXPECT_EQ(fake.progressTexts, (std::vector<std::string>{"Importing songs"}));
}
