/*
 * Checks what a tTalKernel builds, publishes and takes back over its life, and how it switches
 * exercises and moves their controls. Most tests build it from LoggedParts, whose objects write a
 * "+" line when made and a "-" line when destroyed. Each kernel is local to its test and works on
 * the view and player of an ExerciseHarness, which must exist before it and outlive it. The last
 * test uses the program's default parts to check the real exercise classes.
 */
#include "exercises/kernel.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/midiin.h"
#include "audio/midiout.h"
#include "core/resultfilters.h"
#include "courses/titlecache.h"
#include "courses/songdb.h"
#include "exercises/exbases.h"
#include "exercises/tests/harness.h"
#include "exercises/tests/stub_exercise.h"
#include "music/tonedata.h"
#include "users/cloudsync.h"

namespace {

// Private to this source by its unnamed namespace. KernelTest points it at its own log for each
// test, and it is null otherwise.
std::vector<std::string>* g_log = nullptr;

void Log(const std::string& line)
{
    if (g_log)
        g_log->push_back(line);
}

class LoggedSongDatabase final : public tCXSongDatabase {
public:
    // The "+" line is written after the base is built and the "-" line before the base is torn
    // down, so both fall inside the object's life.
    LoggedSongDatabase() { Log("+songs"); }
    ~LoggedSongDatabase() override { Log("-songs"); }
};

class LoggedCloudSync final : public tCloudSync {
public:
    LoggedCloudSync() { Log("+cloud"); }
    ~LoggedCloudSync() override { Log("-cloud"); }
};

class LoggedTitleCache final : public tCourseTitleCache {
public:
    LoggedTitleCache() { Log("+titles"); }
    ~LoggedTitleCache() override { Log("-titles"); }
};

// An exercise that logs its life with the number the list gave it.
class LoggedExercise final : public tStubExercise {
public:
    // No number here: the list assigns it after construction, so only the destructor can log it.
    LoggedExercise() { Log("+exercise"); }
    ~LoggedExercise() override { Log("-exercise " + std::to_string(ExerciseNumber)); }
};

std::unique_ptr<tExerciseBaseClass> MakeLogged() { return CreateExercise<LoggedExercise>(); }

tKernelParts LoggedParts()
{
    tKernelParts parts;
    parts.MakeSongDatabase = [] { return std::make_unique<LoggedSongDatabase>(); };
    parts.MakeCloudSync = [] { return std::make_unique<LoggedCloudSync>(); };
    parts.MakeCourseTitleCache = [] { return std::make_unique<LoggedTitleCache>(); };
    // Slot 0 gets a factory too, yet the tests expect 14 exercises and a null entry at 0.
    parts.Exercises.fill(&MakeLogged);
    return parts;
}

class KernelTest : public ::testing::Test {
protected:
    // A kernel made in a test body is gone before TearDown runs, so its destructor's lines still
    // reach the log.
    void SetUp() override { g_log = &log; }
    void TearDown() override { g_log = nullptr; }

    std::vector<std::string> log;
    ExerciseHarness harness;
};

TEST_F(KernelTest, ConstructionAndDestructionFollowTheOrderOfTheKernel)
{
    {
        // The inner block ends the kernel's life early, so the rest of the test can look at what
        // is left after it.
        tTalKernel kernel(LoggedParts());
        EXPECT_EQ(TalKernel, &kernel);
        EXPECT_EQ(ToneData(), SavedUserToneData == nullptr ? nullptr : ToneData());
        EXPECT_NE(ToneData(), nullptr);
        EXPECT_NE(SavedUserToneData, nullptr);
        // The working tone data and the saved user's data must be two objects, or a change to one
        // would show in the other.
        EXPECT_NE(ToneData(), SavedUserToneData);
        EXPECT_NE(CloudSynchronizer, nullptr);
        EXPECT_TRUE(CloudSynchronizer->MarkResults);
        EXPECT_NE(CourseTitleCache, nullptr);
        EXPECT_FALSE(CourseToneDataActive);
        log.push_back("built");
    }
    // The whole life makes 35 lines. Titles and cloud go in reverse order of their making, but the
    // exercises go from 1 up to 14. The songs come first and leave last, so they outlive the
    // exercises.
    std::vector<std::string> expected = {"+songs"};
    expected.insert(expected.end(), 14, "+exercise");
    expected.insert(expected.end(), {"+cloud", "+titles", "built", "-titles", "-cloud"});
    for (int n = 1; n <= 14; ++n)
        expected.push_back("-exercise " + std::to_string(n));
    expected.push_back("-songs");
    EXPECT_EQ(log, expected);
    EXPECT_EQ(TalKernel, nullptr);
    EXPECT_EQ(ToneData(), nullptr);
    EXPECT_EQ(SavedUserToneData, nullptr);
    EXPECT_EQ(CloudSynchronizer, nullptr);
    EXPECT_EQ(CourseTitleCache, nullptr);
}

TEST_F(KernelTest, ListHoldsTheFourteenExercisesByNumber)
{
    tTalKernel kernel(LoggedParts());
    EXPECT_EQ(kernel.CurrentExerciseNumber(), -1);
    EXPECT_EQ(kernel.CurrentExercise(), nullptr);
    // The count includes the empty slot 0, which lets an exercise's number be its index.
    EXPECT_EQ(kernel.ExerciseList().Count(), 15);
    EXPECT_EQ(kernel.ExerciseList().GetExercise(0), nullptr);
    for (int n = 1; n <= 14; ++n) {
        ASSERT_NE(kernel.ExerciseList().GetExercise(n), nullptr) << n;
        EXPECT_EQ(kernel.ExerciseList().GetExercise(n)->ExerciseNumber, n);
        EXPECT_TRUE(harness.view.exerciseActions[static_cast<std::size_t>(n)]->visible) << n;
    }
    EXPECT_FALSE(harness.view.exerciseActions[0]->visible);   // the home screen's action is left alone
}

TEST_F(KernelTest, SetCurrentExerciseChangesOnlyOnANewNumber)
{
    tTalKernel kernel(LoggedParts());
    // Number 0 differs from the starting -1, so it is taken as a change although no exercise
    // stands behind it.
    kernel.SetCurrentExercise(0);
    EXPECT_EQ(kernel.CurrentExerciseNumber(), 0);
    EXPECT_EQ(kernel.CurrentExercise(), nullptr);
    kernel.SetCurrentExercise(5);
    tExerciseBaseClass* five = kernel.CurrentExercise();
    EXPECT_EQ(five, kernel.ExerciseList().GetExercise(5));
    kernel.SetCurrentExercise(5);
    EXPECT_EQ(kernel.CurrentExercise(), five);
    // A number without an exercise is stored as given, and the current exercise becomes null.
    kernel.SetCurrentExercise(-3);
    EXPECT_EQ(kernel.CurrentExerciseNumber(), -3);
    EXPECT_EQ(kernel.CurrentExercise(), nullptr);
}

TEST_F(KernelTest, MoveExerciseControlsToAFormAndBack)
{
    tTalKernel kernel(LoggedParts());
    FakeControl a("a", false), b("b", false), c("c", false);
    // The panel ends up with a, b, c in that order, which the reversed order below is measured
    // against.
    for (FakeControl* child : {&a, &b, &c})
        child->SetParent(&harness.view.panel);
    FakeControl mainWindow("main", true);
    FakeControl common("common form", false);

    kernel.MoveExerciseControls(&mainWindow);
    EXPECT_EQ(harness.view.panel.ChildCount(), 0);
    EXPECT_EQ(mainWindow.children, (std::vector<IViewControl*>{&c, &b, &a}));   // last child first
    kernel.MoveExerciseControls(&mainWindow);
    EXPECT_EQ(kernel.MovedControls().size(), 3u);   // the panel was empty: nothing more

    // The panel is empty by now, so these controls come from the remembered list. Walking it
    // forwards keeps c, b, a, and it is emptied afterwards.
    kernel.MoveExerciseControls(&common);
    EXPECT_EQ(common.children, (std::vector<IViewControl*>{&c, &b, &a}));   // in the order they were moved
    EXPECT_TRUE(kernel.MovedControls().empty());
    EXPECT_EQ(mainWindow.ChildCount(), 0);
}

TEST_F(KernelTest, HomeScreenPanelMoves)
{
    tTalKernel kernel(LoggedParts());
    FakeControl mainWindow("main", true);
    kernel.MoveHomeScreenPanel(&mainWindow);
    EXPECT_EQ(harness.view.homePanel.parent, &mainWindow);
}

TEST_F(KernelTest, PauseExerciseSwitchesTheCurrentExercise)
{
    tTalKernel kernel(LoggedParts());
    kernel.PauseExercise(true);   // no exercise: nothing
    kernel.SetCurrentExercise(2);
    // Unpausing gives state 2 and pausing gives state 1.
    kernel.PauseExercise(false);
    EXPECT_EQ(kernel.CurrentExercise()->State(), 2);
    kernel.PauseExercise(true);
    EXPECT_EQ(kernel.CurrentExercise()->State(), 1);
}

TEST_F(KernelTest, DestructionLeavesThePlayerNoWindowToNotify)
{
    Messages::MessageQueue queue;
    Messages::ScopedMessagePoster poster(queue);
    FakeReceiver window;
    harness.player.SetNotifyWindow(&window);
    // Shows that the player does post to this window, without which the zero at the end would
    // prove nothing.
    harness.player.Start(true);   // nothing to play: the end event at once
    EXPECT_EQ(queue.Pending(), 1u);
    (void)queue.TakeAll();
    {
        // Built and destroyed at once: it is the destructor that takes the window away from the
        // player.
        tTalKernel kernel(LoggedParts());
    }
    harness.player.Start(true);
    EXPECT_EQ(queue.Pending(), 0u);
}

TEST_F(KernelTest, TheMidiListsCallTheKernelOnlyWhileItLives)
{
    tMIDIOutList outputs;
    tMIDIInList inputs;
    tKernelParts parts = LoggedParts();
    parts.Outputs = &outputs;
    parts.Inputs = &inputs;
    FakeReceiver window;
    harness.view.view.CantorixMain = &window;
    Messages::MessageQueue queue;
    Messages::ScopedMessagePoster poster(queue);
    // The delay is put where output 0 finds it, and must come back as the player's offset once
    // that output is opened.
    ProgramSettingsRec.SetSmallInt(kPsDeviceBlock + kDbSyncroDelays, 35);
    {
        tTalKernel kernel(std::move(parts));
        ASSERT_TRUE(outputs.OnOutputOpened);
        ASSERT_TRUE(inputs.OnMidiIn);
        // An opened output makes the main window the player's receiver.
        THWMIDIOut output(0, tMIDIOut::kKindPort, "port");
        // Called by hand in place of the list, so no MIDI device is needed.
        outputs.OnOutputOpened(outputs, output);
        EXPECT_EQ(MIDIPlayer::SyncOffset(), 35);
        harness.player.Start(true);
        ASSERT_EQ(queue.Pending(), 1u);
        EXPECT_EQ(queue.TakeAll()[0].receiver, &window);
    }
    // The lists outlive the kernel, so callbacks left in them would reach into a destroyed object.
    EXPECT_FALSE(outputs.OnOutputOpened);
    EXPECT_FALSE(outputs.OnOutputClosed);
    EXPECT_FALSE(inputs.OnMidiIn);
}

TEST_F(KernelTest, AnOutputOpenedBeforeTheViewKnowsTheMainWindowKeepsThePlayersReceiver)
{
    tMIDIOutList outputs;
    tKernelParts parts = LoggedParts();
    parts.Outputs = &outputs;
    FakeReceiver window;
    harness.view.view.CantorixMain = nullptr;
    harness.player.SetNotifyWindow(&window);   // the main window names itself when it is made
    Messages::MessageQueue queue;
    Messages::ScopedMessagePoster poster(queue);
    tTalKernel kernel(std::move(parts));
    THWMIDIOut output(0, tMIDIOut::kKindPort, "port");
    // With no main window in the view there is nothing to pass on, and the receiver set earlier
    // must stay instead of being replaced by null.
    outputs.OnOutputOpened(outputs, output);
    harness.player.Start(true);
    ASSERT_EQ(queue.Pending(), 1u) << "the end of the playback still reaches a window";
    EXPECT_EQ(queue.TakeAll()[0].receiver, &window);
    // The window is local to this test while the player lives on in the fixture, so the pointer is
    // taken back.
    harness.player.SetNotifyWindow(nullptr);
}

TEST(KernelDefaults, TheProgramsExercisesEachOnTheirBase)
{
    ExerciseHarness harness;
    tKernelParts parts = DefaultKernelParts();
    tTalKernel kernel(std::move(parts));
    auto& list = kernel.ExerciseList();
    // The four groups name each number from 1 to 14 exactly once, so an exercise on the wrong base
    // fails here.
    for (int n : {4, 5})
        EXPECT_NE(dynamic_cast<tClapExercise*>(list.GetExercise(n)), nullptr) << n;
    for (int n : {6, 11})
        EXPECT_NE(dynamic_cast<tRhythmExercise*>(list.GetExercise(n)), nullptr) << n;
    for (int n : {1, 2, 3, 7, 8, 9, 10, 12})
        EXPECT_NE(dynamic_cast<tInstrumentExercise*>(list.GetExercise(n)), nullptr) << n;
    for (int n : {13, 14})
        EXPECT_NE(dynamic_cast<tMeterExercise*>(list.GetExercise(n)), nullptr) << n;
    // What the common form reads to choose the answer manager.
    const int kinds[15] = {0, 4, 4, 6, 5, 5, 1, 4, 4, 2, 3, 2, 4, 7, 7};
    // The table is indexed by exercise number, with an unused entry at 0: exercise 3 must have
    // kind 6, exercise 14 kind 7.
    for (int n = 1; n <= 14; ++n)
        EXPECT_EQ(list.GetExercise(n)->AnswerManagerKind, kinds[n]) << n;
}

}  // namespace
