/*
 * Checks the window state of an exercise and the behaviour that the instrument and clap bases add
 * to it. The state tests work on a plain tExWinState, a stub exercise or static helpers; the base
 * tests derive small concrete classes whose overrides are mostly empty. Such a test creates an
 * ExerciseHarness first and the exercise after it, so the harness outlives the exercise. It then
 * drives the exercise through setters and events and reads the outcome from the exercise itself
 * and from the harness's view and host.
 */
#include "exercises/exbases.h"

#include <gtest/gtest.h>

#include "audio/audioinput.h"
#include "setups/exsetups.h"
#include "exercises/exwinstate.h"
#include "exercises/tests/harness.h"
#include "exercises/tests/stub_exercise.h"
#include "instruments/manager.h"
#include "music/realtimelists.h"
#include "music/rhythm.h"
#include "music/voicelists.h"

namespace {

TEST(WinState, DefaultButtonOnlyOnAnEnabledButtonZeroToFour)
{
    tStubExercise exercise;
    // Button 2 is the only one enabled here, so index 3 is refused for its state, and 5 and -1 for
    // their range. The last check shows that a refused call leaves the earlier default in place.
    exercise.WinState().Buttons[2].Enabled = true;
    EXPECT_TRUE(exercise.SetDefaultButton(2));
    EXPECT_FALSE(exercise.SetDefaultButton(5));
    EXPECT_FALSE(exercise.SetDefaultButton(-1));
    EXPECT_FALSE(exercise.SetDefaultButton(3));   // disabled
    EXPECT_EQ(exercise.WinState().DefaultButton, 2);
}

TEST(WinState, UnrestrictedShowsHiddenControls)
{
    tExWinState state;
    // A fresh state has just bit 17 set among its controls, and -1 means that no button is the
    // default.
    EXPECT_EQ(state.Controls, 1u << 17);
    EXPECT_EQ(state.Buttons[4].ImageIndex, 1);
    EXPECT_EQ(state.DefaultButton, -1);
    ExerciseBase::SetBitInSet(state.Controls, kWcStaff, true);
    // The control is now both present and hidden, and hiding wins. Lifting the restriction has to
    // bring it back without touching either set.
    state.HiddenControls = 1u << kWcStaff;
    EXPECT_FALSE(state.IsControlVisible(kWcStaff));
    state.SetUnrestricted(true);
    EXPECT_TRUE(state.IsControlVisible(kWcStaff));
    EXPECT_TRUE(state.IsControlVisible(17));
    // Index 40 lies beyond a 32-bit mask and must give false.
    EXPECT_FALSE(state.IsControlVisible(40));
}

TEST(WinState, ArrowKeysMoveToTheNearestFocusableButton)
{
    using ExerciseBase::tButtonKey;
    const auto all = [](int) { return true; };
    const auto notTwo = [](int i) { return i != 2; };
    // There is no wrap-around: below button 0 and above button 4 the answer is -1.
    EXPECT_EQ(ExerciseBase::ArrowTarget(0, tButtonKey::FocusLower, all), -1);
    EXPECT_EQ(ExerciseBase::ArrowTarget(4, tButtonKey::FocusHigher, all), -1);
    // With button 2 not focusable the search steps over it, so 3 goes down to 1 and 1 goes up to
    // 3.
    EXPECT_EQ(ExerciseBase::ArrowTarget(3, tButtonKey::FocusLower, notTwo), 1);
    EXPECT_EQ(ExerciseBase::ArrowTarget(1, tButtonKey::FocusHigher, notTwo), 3);
    struct Case {
        int key;
        bool modifiers;
        tButtonKey move;
    };
    // Modifiers make no difference to key 9, but they turn key 37 from a focus move into None. Key
    // 65 has no move at all.
    const Case cases[] = {{9, false, tButtonKey::CycleAnswerInput}, {9, true, tButtonKey::CycleAnswerInput},
                          {40, false, tButtonKey::CycleAnswerInput}, {37, false, tButtonKey::FocusLower},
                          {38, false, tButtonKey::FocusLower},      {39, false, tButtonKey::FocusHigher},
                          {37, true, tButtonKey::None},             {65, false, tButtonKey::None}};
    for (const Case& c : cases)
        EXPECT_EQ(ExerciseBase::ControlButtonKey(c.key, c.modifiers), c.move) << c.key;
}

class IntervalExercise final : public tInstrumentExercise {
public:
    void UpdateActiveVoice() override {}
    void OnAutoNewQuestion(TMainTimer&) override {}
    std::unique_ptr<tCXQuestionVoiceList> CreateAnswerVoiceList() override
    {
        return std::make_unique<tCXQuestionVoiceList>(true, 0);
    }
    void CreateVoices() override
    {
        // The base version runs first; the single note of pitch 60 is then added to the answer
        // list as its main voice.
        tInstrumentExercise::CreateVoices();
        auto voice = std::make_unique<tCXStaffVoice>(true);
        voice->AddNote(std::make_unique<tCXNoteEx>(60, atNoAccidental, -1, 7));
        // The main voice is set before the move: afterwards the unique_ptr no longer owns the
        // voice, and get() would return null.
        AnswerList()->SetMainVoice(voice.get());
        AnswerList()->Add(std::move(voice));
    }
    void RepeatQuestion() override {}
    void Button3() override {}
    void Button4() override {}
};

TEST(Bases, RepeatButtonFollowsTheReplayLimit)
{
    ExerciseHarness harness;
    auto exercise = CreateExercise<IntervalExercise>();
    exercise->ExerciseNumber = 2;
    exercise->SetState(1);
    // Two plays against a limit of 2 means the limit is used up, so button 1 goes off in the
    // window state and in the view.
    exercise->SetPlayCount(2);
    exercise->SetRepeatLimit(2);
    EXPECT_FALSE(exercise->WinState().Buttons[1].Enabled);
    EXPECT_FALSE(harness.view.control[1].enabled);
    // The count and the limit are still both 2; being answered is what brings the button back when
    // the limit is applied again.
    exercise->SetAnswered(true);
    exercise->SetRepeatLimit(2);
    EXPECT_TRUE(harness.view.control[1].enabled);
    exercise->SetAnswered(false);
    // Unanswered again with two plays: a bare comparison of 2 with 0 would switch the button off,
    // so 0 needs its own case.
    exercise->SetRepeatLimit(0);   // no limit
    EXPECT_TRUE(harness.view.control[1].enabled);
    EXPECT_TRUE(exercise->HasOption(kObArticulation));
}

// Clap exercise that counts its OnClap calls and logs the arguments of each StopQuestion call
// before passing them to the base, so the real stop still happens.
class ClapExercise final : public tClapExercise {
public:
    void OnAutoNewQuestion(TMainTimer&) override {}
    void RepeatQuestion() override {}
    void Button3() override {}
    void Button4() override {}
    void CheckAnswer() override {}
    void OnClap() override { ++claps; }
    void StopQuestion(bool byUser, bool finished, bool stopPlayer) override
    {
        stops.push_back({byUser, finished, stopPlayer});
        tClapExercise::StopQuestion(byUser, finished, stopPlayer);
    }
    int claps = 0;
    std::vector<std::array<bool, 3>> stops;
};

TEST(Bases, ClapModeWarnsOnceWhileTheMicrophoneRunsAndTakesItsOption)
{
    ExerciseHarness harness;
    auto exercise = CreateExercise<ClapExercise>();
    exercise->ExerciseNumber = 4;
    // Microphone starts out both choosable and forced, so that clap mode has two bits to take away
    // and, later, to give back.
    exercise->Controls().SetChoosable(0xFFFFFFFFu);
    exercise->Controls().SetForced(1u << kOptMicrophone);
    harness.view.microphone.checked = true;
    // AudioInputMode is shared by the whole process. It is 4 just for this call and is put back
    // before the first check, so a failing ASSERT can't leave it changed.
    const std::uint8_t previousMode = AudioInputMode;
    AudioInputMode = 4;
    exercise->SetClapMode(true);
    AudioInputMode = previousMode;
    ASSERT_EQ(harness.host.boxes.size(), 1u);
    EXPECT_EQ(harness.host.boxes[0].message, "[969]");
    EXPECT_EQ(harness.host.boxes[0].details, "[970]");
    EXPECT_EQ(harness.host.boxes[0].flags, 48);
    EXPECT_TRUE(exercise->ClapRhythm().EvaluateNoteLength);
    EXPECT_FALSE(exercise->Controls().IsChoosable(kOptMicrophone));
    EXPECT_FALSE(exercise->Controls().IsForced(kOptMicrophone));
    EXPECT_FALSE(harness.view.microphone.checked);

    // Leaving clap mode restores both microphone bits and adds no box, so the count stays at 1.
    exercise->SetClapMode(false);
    EXPECT_EQ(harness.host.boxes.size(), 1u);
    EXPECT_FALSE(exercise->ClapRhythm().EvaluateNoteLength);
    EXPECT_TRUE(exercise->Controls().IsChoosable(kOptMicrophone));
    EXPECT_TRUE(exercise->Controls().IsForced(kOptMicrophone));
    exercise->SetClapMode(true);   // microphone off: no box
    EXPECT_EQ(harness.host.boxes.size(), 1u);
}

TEST(Bases, ClapExerciseIsMadeForClaps)
{
    ExerciseHarness harness;
    auto exercise = CreateExercise<ClapExercise>();
    EXPECT_EQ(exercise->AnswerManagerKind, 5);
    EXPECT_EQ(exercise->UserValueIndex, 4);
    for (int bit : {kObClapSounds, kObMetronome, kObMicClaps, 11})
        EXPECT_TRUE(exercise->HasOption(bit)) << bit;
    ASSERT_NE(exercise->GetRhythmGenerator(), nullptr);
    EXPECT_TRUE(exercise->GetRhythmGenerator()->ClapMode());
    // The rhythm voice list and the answer voice are looked at only once the exercise is in state
    // 1.
    exercise->SetState(1);
    tCXVoiceListRhythm* list = exercise->GetRhythmVoiceList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Sheet().Options, 917);
    EXPECT_EQ(list->Sheet().Flag, 1);
    // Must be an ASSERT, since Item(0) is read next.
    ASSERT_EQ(list->System().Count(), 1);
    EXPECT_EQ(list->System().Item(0)->Clef, kClefRhythm);
    ASSERT_NE(exercise->GetAnswerVoice(), nullptr);
    EXPECT_EQ(exercise->GetAnswerVoice()->Name, "Question voice in tClapExercise");
    EXPECT_TRUE(exercise->GetAnswerVoice()->Visible());
}

TEST(Bases, OneBarClapQuestionStopsAtTheFirstBarAfterTheCountIn)
{
    ExerciseHarness harness;
    auto exercise = CreateExercise<ClapExercise>();
    exercise->ExerciseNumber = 4;
    auto setup = DataAxs::CreateExSetupForExercise(4);
    auto* rhythm = DataAxs::AsRhythmExSetup(setup.get());
    // With one bar the question ends as soon as the first bar is complete. The record is changed
    // before the setup is handed over, and GetBarCount confirms that the generator took it.
    rhythm->Record[kRhBars] = 1;
    exercise->SetExerciseSetup(setup.get());
    ASSERT_EQ(exercise->GetRhythmGenerator()->GetBarCount(), 1);
    exercise->CountInLength = 4;
    exercise->CurrentBar = 0;
    // Events count from 0, so 0 to 2 are the first three of the four count-in beats. AdvanceBar is
    // called after each but must not move the bar yet.
    for (int event = 0; event < 3; ++event) {
        exercise->OnPlayerEvent(event);
        exercise->AdvanceBar();
    }
    EXPECT_TRUE(exercise->stops.empty());
    EXPECT_EQ(exercise->CurrentBar, 0);
    // Event 3 completes the count-in: CurrentBar goes from 0 to 1, which equals the bar count, and
    // the question stops.
    exercise->OnPlayerEvent(3);
    exercise->AdvanceBar();
    EXPECT_EQ(exercise->CurrentBar, 1);
    ASSERT_EQ(exercise->stops.size(), 1u);
    // In order: not stopped by the user, finished, and the player is stopped too.
    EXPECT_EQ(exercise->stops[0], (std::array<bool, 3>{false, true, true}));
}

TEST(Bases, ClapCodesReachTheClapHandlerAndTheAnimationEnds)
{
    ExerciseHarness harness;
    auto exercise = CreateExercise<ClapExercise>();
    tCXBasicManager manager;
    // The view's clap manager wraps the same manager that becomes the answer manager below;
    // GetClapManager then returns the wrapper.
    harness.view.clapManager.manager = &manager;
    exercise->SetState(1);
    exercise->SetAnswerManager(&manager);
    EXPECT_EQ(exercise->GetClapManager(), &harness.view.clapManager);
    exercise->OnAnswerManagerEvent(manager, mcTapAccepted);
    exercise->OnAnswerManagerEvent(manager, 11);
    // Two codes were sent and exactly one of them counts as a clap.
    EXPECT_EQ(exercise->claps, 1);
    harness.view.clapAni.SetEnabled(true);
    // A single tick lifts clap 0 and switches the animation off again.
    ASSERT_TRUE(harness.view.clapAni.Tick());
    EXPECT_EQ(harness.view.clapManager.ups, (std::vector<int>{0}));
    EXPECT_FALSE(harness.view.clapAni.Enabled());
    // The manager was declared after the exercise and is destroyed before it, so it is detached
    // here while both still exist.
    exercise->SetAnswerManager(nullptr);
    EXPECT_EQ(exercise->GetClapManager(), nullptr);
}

}  // namespace
