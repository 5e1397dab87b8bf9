/*
 * Runs the exercise setup object against a fake window. Execute shows the page for an exercise and
 * waits for the modal window, inside which a callback plays the user, and TakeEditedSetup then
 * hands tone data and setups back with a flag for each. The object works on its own copies, so the
 * caller's data changes only in that last step. A lesson's setup takes a similar path through
 * EditLessonSetup, LoadLessonSetup and StoreLessonSetup.
 */
#include "setup/exsetup.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "courses/tutorlesson.h"
#include "platform/langtexts.h"

namespace {

class FakeWindow : public IExSetupWindow {
public:
    std::vector<std::pair<int, bool>> embedded;
    // Plays the user while the window is open: it may act on the pages, and its return value is OK
    // (true) or Cancel (false).
    std::function<bool()> run = [] { return true; };
    void EmbedPage(int kind, bool lesson) override { embedded.push_back({kind, lesson}); }
    bool RunModal() override { return run(); }
    void PageShown() override {}
};

class NewChordDialogs : public ISetupDialogs {
public:
    bool EditPitchRange(std::uint8_t&, std::uint8_t&, const std::string&, int, int) override { return false; }
    bool EditPermissions(tWindowOptionBlock&, std::uint32_t, std::uint32_t, std::uint32_t, std::uint16_t) override
    {
        return false;
    }
    bool EditKeysAndRoots(tRootKeyBlock&, int, bool, bool, bool) override { return false; }
    bool EditProgression(tChordDefinition&) override { return false; }
    // Answers OK with a named chord of three tones, so the slot being edited counts as a custom
    // definition afterwards.
    bool EditStructure(tChordDefinition& d, int, int, const tPlayType&, bool, const tToneDefinitionList*, int*) override
    {
        d.name = "new one";
        d.chord.count = 3;
        d.chord.tones[0] = {60, 0, 0, 0};
        d.chord.tones[1] = {61, 0, 0, 0};
        d.chord.tones[2] = {62, 0, 0, 0};
        return true;
    }
};

struct ExSetupTest : ::testing::Test {
    LangTexts::ScopedLangTexts texts;
    tProgramSettingsRec settings;
    FakeWindow window;
    tExerciseSetupV6 setups{nullptr};
    tToneDataV6 toneData;
    // Works on the settings above by reference, so they must be declared first and outlive it.
    tExSetupParentObject object{nullptr, settings};

    void SetUp() override
    {
        // Execute runs through the window, so it has to be set before any test calls it.
        object.SetWindow(&window);
        settings.SetByte(ExSetupParent::kPsAnswerInput, 1);
        settings.SetByte(ExSetupParent::kPsChordDetail, 1);
    }
    // Brings a setup into the form its page stores (hidden options off).
    void Normalise(int exercise)
    {
        window.run = [] { return true; };
        // A failure here leaves only this helper, and the test that called it goes on.
        ASSERT_TRUE(object.Execute(exercise, toneData, "", setups));
        bool toneChanged = false, setupChanged = false;
        object.TakeEditedSetup(toneData, toneChanged, setupChanged, setups);
    }
};

}  // namespace

TEST(ExSetupTables, PagesAndDefinitionKinds)
{
    using namespace ExSetupParent;
    // Indexed by exercise number. Entries 0 and 15 are not exercises and have no page.
    const int pages[] = {0, 1, 1, 1, 2, 2, 2, 1, 1, 3, 1, 2, 1, 3, 3, 0};
    const int kinds[] = {0, 3, 1, 1, 0, 0, 0, 4, 6, 6, 5, 0, 2, 0, 0, 0};
    for (int n = 0; n <= 15; ++n) {
        EXPECT_EQ(PageKind(n), pages[n]) << n;
        EXPECT_EQ(DefinitionKind(n), kinds[n]) << n;
    }
    // A number below the table gives no page and must not be used as an index.
    EXPECT_EQ(PageKind(-1), 0);
    EXPECT_EQ(ChordMenuCaptionIndex(8), 2);
}

TEST_F(ExSetupTest, ExerciseZeroOpensTheFirstChordPage)
{
    // Exercise 0 stands for no choice, and the object replaces it with exercise 1.
    EXPECT_TRUE(object.Execute(0, toneData, "my setups", setups));
    EXPECT_EQ(object.CurrentExercise(), 1);
    EXPECT_EQ(object.PageKind(), ExSetupParent::kPageChord);
    ASSERT_FALSE(window.embedded.empty());
    EXPECT_EQ(window.embedded.back(), (std::pair<int, bool>{ExSetupParent::kPageChord, false}));
    EXPECT_EQ(object.AnswerInput(), 1);
    EXPECT_EQ(object.ChordMenuCaptionId(), 516);
}

TEST_F(ExSetupTest, CancelLeavesTheCallersDataAlone)
{
    NewChordDialogs dialogs;
    // List 3 is the one exercise 1 uses, as the table of definition kinds above says.
    const tChordDefinition before = toneData.GetList(3)->Definition(30);
    window.run = [&] {
        const int slot = object.ChordPage.NewItem();
        EXPECT_TRUE(object.ChordPage.EditItem(slot, dialogs));
        object.MarkChanged();
        return false;
    };
    EXPECT_FALSE(object.Execute(1, toneData, "", setups));
    EXPECT_EQ(toneData.GetList(3)->Definition(30), before);
    EXPECT_EQ(toneData.GetList(3)->GetCustomCount(), 0);
    // Cancel does not reset the flag. It says that something was edited, not that anything was
    // kept.
    EXPECT_TRUE(object.Changed());
}

TEST_F(ExSetupTest, OkWithANewChordHandsBackTheDefinitions)
{
    NewChordDialogs dialogs;
    window.run = [&] {
        object.ChordPage.EditItem(object.ChordPage.NewItem(), dialogs);
        return true;
    };
    ASSERT_TRUE(object.Execute(1, toneData, "", setups));
    bool toneChanged = false, setupChanged = false;
    object.TakeEditedSetup(toneData, toneChanged, setupChanged, setups);
    EXPECT_TRUE(toneChanged);
    EXPECT_EQ(toneData.GetList(3)->GetCustomCount(), 1);
}

TEST_F(ExSetupTest, UntouchedOkReportsNothingChanged)
{
    // One exercise for each kind of page: 1 has page kind 1, 4 has kind 2 and 9 has kind 3.
    for (const int exercise : {1, 4, 9}) {
        // Without this first round, hidden options being stored as off would count as a change
        // made by the user.
        Normalise(exercise);
        window.run = [] { return true; };
        ASSERT_TRUE(object.Execute(exercise, toneData, "", setups));
        // Both flags start as true, so the test passes only if the call clears them.
        bool toneChanged = true, setupChanged = true;
        object.TakeEditedSetup(toneData, toneChanged, setupChanged, setups);
        EXPECT_FALSE(toneChanged) << exercise;
        EXPECT_FALSE(setupChanged) << exercise;
    }
}

TEST_F(ExSetupTest, ThreeEightAloneReachesTheCallersRhythmSetup)
{
    window.run = [&] {
        auto& page = object.RhythmPage;
        // 3/8 goes on before 4/4 goes off, so one time signature is on throughout.
        page.ClickTimeSignature(5);   // 3/8 on
        page.ClickTimeSignature(4);   // 4/4 off
        // A half note lasts four eighths and the bar has only three.
        EXPECT_FALSE(page.Element(2).Enabled);   // the half note is longer than the bar
        return true;
    };
    ASSERT_TRUE(object.Execute(4, toneData, "", setups));
    bool toneChanged = false, setupChanged = false;
    object.TakeEditedSetup(toneData, toneChanged, setupChanged, setups);
    EXPECT_TRUE(setupChanged);
    // Each signature is the bit of its index: 1 << 5 is 0x0020. The bit of 4/4, 0x0010, must be
    // gone.
    EXPECT_EQ(RecordWord(setups.GetRhythmSetup(4)->Record.data(), kRhTimeSignatures), 0x0020);
}

TEST_F(ExSetupTest, ProgressionsHideTheCompactListAndStructures)
{
    ASSERT_TRUE(object.Execute(10, toneData, "", setups));
    EXPECT_FALSE(object.CompactListVisible());
    EXPECT_FALSE(object.ShowStructures());
    // The same object is used again, so both answers have to follow the exercise and not stay from
    // the last run.
    ASSERT_TRUE(object.Execute(1, toneData, "", setups));
    EXPECT_TRUE(object.CompactListVisible());
    EXPECT_TRUE(object.ShowStructures());
}

TEST_F(ExSetupTest, APageTakenByTheLessonPanelComesBack)
{
    object.EditLessonSetup(1);
    ASSERT_FALSE(window.embedded.empty());
    EXPECT_EQ(window.embedded.back(), (std::pair<int, bool>{ExSetupParent::kPageChord, true}));
    // Forgets the lesson's embedding, so that exactly one new one, outside lesson mode, is counted
    // below.
    window.embedded.clear();
    ASSERT_TRUE(object.Execute(1, toneData, "", setups));
    ASSERT_EQ(window.embedded.size(), 1u);
    EXPECT_EQ(window.embedded[0], (std::pair<int, bool>{ExSetupParent::kPageChord, false}));
    EXPECT_FALSE(object.LessonMode());
}

TEST_F(ExSetupTest, ALessonSetupIsEditedAsACopy)
{
    tTutorLesson lesson(5, 0);
    ASSERT_NE(lesson.Setup, nullptr);
    // The cast holds because exercise 5 has a rhythm setup.
    auto& theirs = static_cast<tRhythmExSetupV6&>(*lesson.Setup);
    theirs.Record[kRhBars] = 7;
    object.EditLessonSetup(0);
    object.LoadLessonSetup(&lesson);
    EXPECT_EQ(object.CurrentExercise(), 5);
    EXPECT_EQ(object.RhythmPage.Bars(), 7);
    EXPECT_EQ(object.EditSetups().GetRhythmSetup(5)->Record[kRhBars], 7);
    // Changes the page only. The lesson still reads 7 until StoreLessonSetup copies the 9 into it.
    object.RhythmPage.SetBars(9);
    EXPECT_EQ(theirs.Record[kRhBars], 7);   // nothing reaches the lesson before its store
    object.StoreLessonSetup(theirs);
    EXPECT_EQ(theirs.Record[kRhBars], 9);

    object.LoadLessonSetup(nullptr);
    EXPECT_EQ(object.CurrentExercise(), 0);
    EXPECT_EQ(object.PageKind(), ExSetupParent::kPageNone);
    tTutorLesson empty;
    // A lesson without a setup is treated like no lesson: exercise 0 and no page.
    object.LoadLessonSetup(&empty);
    EXPECT_EQ(object.CurrentExercise(), 0);
}

TEST_F(ExSetupTest, HelpTopicsLockedToolbarsAndExerciseActions)
{
    window.run = [&] {
        // The topic follows the kind of page: 10013, 10014 and 10015 for exercises 2, 6 and 14,
        // whose page kinds are 1, 2 and 3.
        EXPECT_EQ(object.HelpTopic(), 10013);
        object.ExerciseChosen(6);
        EXPECT_EQ(object.CurrentExercise(), 6);
        EXPECT_EQ(object.HelpTopic(), 10014);
        object.ExerciseChosen(14);
        EXPECT_EQ(object.HelpTopic(), 10015);
        object.ExerciseChosen(15);   // not an exercise: no page
        EXPECT_EQ(object.HelpTopic(), 0);
        return true;
    };
    ASSERT_TRUE(object.Execute(2, toneData, "", setups));
    object.EditLessonSetup(4);
    // Exercise 4 does have a page, but in lesson mode there is no topic for it here.
    EXPECT_EQ(object.HelpTopic(), 0);
    object.ExerciseChosen(1);   // lesson mode: the course editor chooses the exercise
    EXPECT_EQ(object.CurrentExercise(), 4);

    // Written straight into the settings record, with no OK needed.
    object.SetToolbarsLocked(true);
    EXPECT_EQ(settings.Byte(ExSetupParent::kPsLockToolbars), 1);
    EXPECT_TRUE(object.ToolbarsLocked());
    object.SetToolbarsLocked(false);
    EXPECT_EQ(settings.Byte(ExSetupParent::kPsLockToolbars), 0);
}
