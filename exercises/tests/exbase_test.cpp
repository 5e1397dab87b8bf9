/*
 * Tests the behaviour shared by the exercises through a subclass that records its calls: feedback,
 * score display, lessons, state changes, times, option tables, buttons, program changes, timers
 * and staff layouts. The harness supplies a view whose captions, actions and timers the tests set
 * and read back. State 0 means left, 1 entered and 2 running, and most checks follow a SetState
 * call or an answer. Settings, texts, audio output, profiles and MIDI selection are global, so
 * tests that point them at local objects reset them before they end.
 */
#include "exercises/exbase.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/audiooutput.h"
#include "audio/wavfile.h"
#include "core/datafolder.h"
#include "core/globaltexts.h"
#include "setups/exsetups.h"
#include "core/streams.h"
#include "courses/tutorlesson.h"
#include "exercises/exwinstate.h"
#include "exercises/settingsbytes.h"
#include "exercises/tests/harness.h"
#include "music/midiservices.h"
#include "music/profiles.h"
#include "music/voicelists.h"
#include "platform/audiodevice.h"
#include "platform/tests/temp_folder.h"

namespace {

// The base with the abstract operations answered and the calls recorded.
class TestExercise final : public tExerciseBaseClass {
public:
    explicit TestExercise(int number) { ExerciseNumber = static_cast<std::uint8_t>(number); }

    void SetNoteArticulation(int) override {}
    void OnAutoNewQuestion(TMainTimer&) override {}
    std::unique_ptr<tCXQuestionVoiceList> CreateAnswerVoiceList() override
    {
        return std::make_unique<tCXQuestionVoiceList>(true, 0);
    }
    void CreateVoices() override
    {
        auto voice = std::make_unique<tCXStaffVoice>(true, "answer");
        // The list gets the plain pointer before the voice is moved into it; after the move,
        // voice.get() would be null.
        AnswerList()->SetMainVoice(voice.get());
        AnswerList()->Add(std::move(voice));
    }
    void RepeatQuestion() override { calls.push_back("repeat"); }
    void Button3() override {}
    void Button4() override {}
    void CheckAnswer() override {}
    void EnterExercise() override
    {
        // Recorded before the base runs, so any operation the base calls in turn appears after
        // this one.
        calls.push_back("enter");
        tExerciseBaseClass::EnterExercise();
    }
    void StartRunning() override
    {
        calls.push_back("start");
        tExerciseBaseClass::StartRunning();
    }
    void PauseRunning() override
    {
        calls.push_back("pause");
        tExerciseBaseClass::PauseRunning();
    }
    void LeaveExercise() override
    {
        calls.push_back("leave");
        tExerciseBaseClass::LeaveExercise();
    }

    // Counts an answer as the exercise types do before HandInAnswer.
    void Answer(int score)
    {
        // The count, last score and sum are raised before HandInAnswer, so the feedback is worked
        // out from totals that include this answer.
        ++AnsweredCount;
        LastScore = score;
        ScoreSum += score;
        SetAnswered(true);
        HandInAnswer(score);
    }

    std::vector<std::string> calls;
};

// ASSERT leaves only this helper, not the calling test, so a failed write shows up there as a
// failure but the test runs on.
void WriteSound(const std::string& path)
{
    tSoundObject sound;
    // One channel of 64 equal samples is enough, since the test counts sounds and does not listen
    // to them.
    sound.channels.assign(1, tSoundBuffer(64, 1000));
    tMemoryStream stream;
    ASSERT_TRUE(WavFile::WriteWav(stream, sound));
    ASSERT_TRUE(stream.SaveToFile(path));
}

class ExerciseBaseTest : public ::testing::Test {
protected:
    ExerciseHarness harness;
};

TEST_F(ExerciseBaseTest, HandInAnswerSetsTheFeedbackAndPlaysTheSoundOfThePassMark)
{
    TempFolder media("exbase_media");
    DataAxs::tFolders folders = DataAxs::Folders();
    folders.MediaDir = media.Path();
    // Puts the former folders back at the end of the test, so the temporary media folder does not
    // stay in the global settings.
    DataAxs::ScopedFolders scopedFolders(folders);
    AudioDevice::NullBackend backend;
    AudioDevice::ScopedAudioBackend scopedBackend(backend);
    tCXAudioOutput output;
    SetAudioOutput(&output);
    // Only the right sound exists, so a sound in the playlist is the right one.
    WriteSound(media.Path("right.wav"));
    DataAxs::SetCorrectSoundName(ProgramSettingsRec, "right.wav");
    DataAxs::SetWrongSoundName(ProgramSettingsRec, "wrong.wav");
    ProgramSettingsRec.SetByte(kPsSoundBlock, 1);

    struct Case {
        int score;
        int passMark;
        int state;
        bool rightSound;
    };
    // State 1 is a full score, 2 at least the pass mark, 3 above 20, and 4 the rest. The rows sit
    // on the limits: 20 gives 4 and 21 gives 3, 89 gives 3 and 90 gives 2. The right sound belongs
    // to states 1 and 2.
    const Case cases[] = {{0, 90, 4, false}, {20, 90, 4, false}, {21, 90, 3, false},
                          {90, 90, 2, true}, {100, 100, 1, true}, {89, 90, 3, false}};
    for (const Case& c : cases) {
        TestExercise exercise(9);
        ProgramSettingsRec.SetByte(kPsPassMark, static_cast<std::uint8_t>(c.passMark));
        // Empties the playlist, so the count below belongs to this row's answer alone.
        output.StopAllSounds();
        exercise.Answer(c.score);
        EXPECT_EQ(exercise.WinState().FeedbackState, c.state) << c.score;
        EXPECT_EQ(output.PlaylistCount(), c.rightSound ? 1u : 0u) << c.score;
    }

    // An empty name plays nothing; feedback sounds off play nothing.
    output.StopAllSounds();
    DataAxs::SetCorrectSoundName(ProgramSettingsRec, "");
    TestExercise quiet(9);
    quiet.Answer(100);
    EXPECT_EQ(output.PlaylistCount(), 0u);
    DataAxs::SetCorrectSoundName(ProgramSettingsRec, "right.wav");
    ProgramSettingsRec.SetByte(kPsSoundBlock, 0);
    quiet.Answer(100);
    EXPECT_EQ(output.PlaylistCount(), 0u);
    // The output is a local object; the global pointer must not outlast it.
    SetAudioOutput(nullptr);
}

TEST_F(ExerciseBaseTest, ScoreDisplayOfRightWrongAndPercentExercises)
{
    // A leftover caption, so that the rows expecting an empty question show that the update really
    // clears it.
    harness.view.view.Label_Question->SetCaption("old");
    struct Case {
        int exercise;
        std::vector<int> scores;
        bool answered;
        std::string question, score, correctTotal;
    };
    LangTexts::Registry().Set(220, "%d of %d");
    // Only these two texts are set. The others come out as their number in brackets, which is why
    // the rows expect [230] for a right answer and [233] for a wrong one.
    LangTexts::Registry().Set(244, "Q%d: %s");
    ProgramSettingsRec.SetByte(kPsGradingScale, 50);
    const std::string grade100 = GlobalTexts::ScoreToGradeText(100, 50);
    const std::string grade50 = GlobalTexts::ScoreToGradeText(50, 50);
    const std::string grade66 = GlobalTexts::ScoreToGradeText(66, 50);
    // While a question is open, the label shows the next number and the average still covers the
    // answers given: two answers make Q3 with 50%. Exercise 9 shows a percentage instead of right
    // or wrong and has no total. Its 80 and 53 average 66.5, shown as 66.
    const Case cases[] = {
        {1, {}, false, "", "", "0 of 0"},
        {1, {100}, true, "Q1: [230]", "100% - " + grade100, "1 of 1"},
        {1, {100, 0}, true, "Q2: [233]", "50% - " + grade50, "1 of 2"},
        {1, {100, 0}, false, "Q3: ?", "50% - " + grade50, "1 of 2"},
        {9, {80, 53}, true, "Q2: 53%", "66% - " + grade66, ""},
        {9, {}, false, "", "", ""},
    };
    for (const Case& c : cases) {
        TestExercise exercise(c.exercise);
        for (int s : c.scores) {
            ++exercise.AnsweredCount;
            exercise.ScoreSum += s;
            exercise.LastScore = s;
        }
        exercise.SetAnswered(c.answered);
        exercise.UpdateScoreDisplay();
        EXPECT_EQ(harness.view.question.caption, c.question) << c.exercise << " " << c.scores.size();
        EXPECT_EQ(harness.view.score.caption, c.score) << c.exercise << " " << c.scores.size();
        EXPECT_EQ(harness.view.correctTotal.caption, c.correctTotal) << c.exercise << " " << c.scores.size();
    }
}

TEST_F(ExerciseBaseTest, AverageScoreRoundsOnlyForRightWrongExercises)
{
    TestExercise rightWrong(2);
    for (int s : {100, 0, 0})
        rightWrong.ScoreSum += s, ++rightWrong.AnsweredCount;
    EXPECT_EQ(rightWrong.AverageScore(), 33);
    TestExercise percent(5);
    // 199 / 2 = 99.5 must come out as 99; rounding would show 100 for an exercise that was not
    // perfect.
    percent.ScoreSum = 199;
    percent.AnsweredCount = 2;
    EXPECT_EQ(percent.AverageScore(), 99);
    // No answers give 0, not a division by zero.
    EXPECT_EQ(TestExercise(5).AverageScore(), 0);
}

TEST_F(ExerciseBaseTest, LessonCompletesByPassScoreRequiredAndExtraCounts)
{
    tTutorLesson lesson;
    lesson.PassScore = 80;
    lesson.RequiredCount = 10;
    lesson.ExtraCount = 5;
    struct Case {
        int answered;
        int average;
        bool complete;
    };
    // With 80 to pass, 10 required and 5 extra, a lesson ends at 10 answers if the average passes,
    // and at 15 whatever the average. So 10 at 85 is complete, 14 at 70 is one short and 15 at 70
    // is complete.
    const Case cases[] = {{9, 85, false}, {10, 85, true}, {10, 70, false}, {14, 70, false}, {15, 70, true}};
    for (const Case& c : cases) {
        TestExercise exercise(9);
        exercise.SetTutorLesson(&lesson, false);
        exercise.AnsweredCount = c.answered;
        // The sum is built from the average, so dividing it by the count gives that average back
        // without a remainder.
        exercise.ScoreSum = c.average * c.answered;
        EXPECT_EQ(exercise.IsLessonComplete(), c.complete) << c.answered << " at " << c.average;
    }
    // Without a lesson there is nothing to complete, even after 100 full scores.
    TestExercise free(9);
    free.AnsweredCount = 100;
    free.ScoreSum = 10000;
    EXPECT_FALSE(free.IsLessonComplete());
}

TEST_F(ExerciseBaseTest, StateTableCallsTheOperationsOfEachChange)
{
    struct Case {
        int from, to;
        std::vector<std::string> calls;
    };
    // Going straight from 0 to 2 calls only the start, not the enter operation. Going from 2 to 0
    // must pause before it leaves, and setting the present state again calls nothing.
    const Case cases[] = {
        {0, 1, {"enter"}},          {0, 2, {"start"}},           {1, 0, {"leave"}}, {1, 2, {"start"}},
        {2, 0, {"pause", "leave"}}, {2, 1, {"pause"}},           {1, 1, {}},
    };
    for (const Case& c : cases) {
        TestExercise exercise(1);
        exercise.SetState(c.from);
        // Reaching the starting state records calls of its own, which must not count.
        exercise.calls.clear();
        exercise.SetState(c.to);
        EXPECT_EQ(exercise.calls, c.calls) << c.from << " -> " << c.to;
        EXPECT_EQ(exercise.State(), c.to);
    }
}

TEST_F(ExerciseBaseTest, ResetWithoutClearingTimesKeepsTheCounters)
{
    auto setup = DataAxs::CreateExSetupForExercise(1);
    TestExercise exercise(1);
    exercise.SetExerciseSetup(setup.get());
    exercise.AnsweredCount = 4;
    exercise.ScoreSum = 300;
    // Times are fractions of a day, so 0.25 stands for six hours.
    exercise.ExerciseTime = 0.25;
    exercise.AnswerTime = 0.125;
    exercise.AnswerStep = 3;
    exercise.ResetExercise(false);
    EXPECT_EQ(exercise.AnsweredCount, 4);
    EXPECT_EQ(exercise.ScoreSum, 300);
    EXPECT_EQ(exercise.ExerciseTime, 0.25);
    EXPECT_EQ(exercise.AnswerTime, 0.125);
    // Both kinds of reset drop the setup and the answer in progress; the flag decides only about
    // counters and times.
    EXPECT_EQ(exercise.Setup(), nullptr);
    EXPECT_EQ(exercise.AnswerStep, -1);
    EXPECT_EQ(harness.view.control[0].caption, "[205]");

    exercise.ResetExercise(true);
    EXPECT_EQ(exercise.AnsweredCount, 0);
    EXPECT_EQ(exercise.ScoreSum, 0);
    EXPECT_EQ(exercise.ExerciseTime, 0);
    // The exercise time is added to the total before it is cleared, so the six hours are not lost.
    EXPECT_EQ(exercise.TotalTime, 0.25);
}

TEST_F(ExerciseBaseTest, AnswerTimeCountsOnlyPlausibleSpans)
{
    const double start = 46000.5;
    struct Case {
        double answeredAfter;
        double added;
    };
    // A span of 0.01 days, about 14 minutes, is added. One and a half days, no time at all and a
    // clock that went backwards add nothing.
    const Case cases[] = {{0.01, 0.01}, {1.5, 0}, {0, 0}, {-0.1, 0}};
    for (const Case& c : cases) {
        TestExercise exercise(9);
        {
            // The inner block ends this fixed time before the later one is set.
            DataAxs::ScopedNow now(start);
            exercise.NewQuestion();
        }
        EXPECT_EQ(exercise.QuestionStart, start);
        DataAxs::ScopedNow later(start + c.answeredAfter);
        exercise.Answer(50);
        EXPECT_NEAR(exercise.AnswerTime, c.added, 1e-9) << c.answeredAfter;
        // The start is cleared after the answer, also where the span was rejected, so the same
        // question cannot be timed twice.
        EXPECT_EQ(exercise.QuestionStart, 0);
    }
}

TEST_F(ExerciseBaseTest, ApplySetupAppliesTheOptionTablesOfAllExercises)
{
    // Every option choosable and forced in the setup; what remains is the
    // table: choosable = all - always - never, forced = all - never.
    const std::uint32_t always[15] = {0, 0, 0, 0, 1u << 12, 1u << 3, 1u << 3, 0, 1u << 8,
                                      (1u << 3) | (1u << 8), (1u << 3) | (1u << 8), 1u << 3, 1u << 8, 1u << 8,
                                      (1u << 8) | (1u << 12)};
    // Index 0 is a filler, as exercises run from 1 to 14. For exercise 4, bit 12 stands in the
    // always table only: the option stays forced but is no longer choosable. Bits 0 to 3 stand in
    // the never table and drop out of both.
    const std::uint32_t never[15] = {
        0,
        1u << 15,
        1u << 15,
        0x00C08DB1u,   // 0, 4, 5, 7, 8, 10, 11, 15, 22, 23
        0x0080C00Fu,   // 0..3, 14, 15, 23
        0x0280D007u,   // 0..2, 12, 14, 15, 23, 25
        0x0080CC37u,   // 0..2, 4, 5, 10, 11, 14, 15, 23
        (1u << 8) | (1u << 15),
        1u << 15,
        1u | (1u << 15),
        (1u << 5) | (1u << 7) | (1u << 15) | (1u << 22),
        0x0080C437u,   // 0..2, 4, 5, 10, 14, 15, 23
        1u | (1u << 15),
        1u | (1u << 12) | (1u << 23) | (1u << 25),
        1u | (1u << 3) | (1u << 15) | (1u << 23),
    };
    for (int n = 1; n <= 14; ++n) {
        auto setup = DataAxs::CreateExSetupForExercise(n);
        ASSERT_NE(setup, nullptr) << n;
        tWindowOptionBlock block = DefaultWindowOptionBlock();
        setup->SetControlFlags(block);
        TestExercise exercise(n);
        // Switched on beforehand, so the check below shows that applying the setup turns it off.
        harness.view.playTonic.enabled = true;
        exercise.SetExerciseSetup(setup.get());
        EXPECT_EQ(exercise.Controls().Choosable(), ~always[n] & ~never[n]) << n;
        EXPECT_EQ(exercise.Controls().Forced(), ~never[n]) << n;
        EXPECT_EQ(exercise.Controls().PlayerMode(), 4) << n;
        EXPECT_FALSE(harness.view.playTonic.enabled) << n;
        EXPECT_EQ(exercise.ItemFlag, n == 1 || n == 2 || n == 7 || n == 8 || n == 10) << n;
    }
}

TEST_F(ExerciseBaseTest, MelodyDatabaseSetupsTakeOption7Away)
{
    auto setup = DataAxs::CreateExSetupForExercise(13);
    auto* melody = DataAxs::AsMelodyExSetup(setup.get());
    // A source of 0 takes option 7 away, and 1 has to bring it back. The same exercise is used for
    // both, so a removal that stuck would be noticed.
    melody->QuestionSource = 0;
    TestExercise exercise(13);
    exercise.SetExerciseSetup(setup.get());
    EXPECT_FALSE(exercise.Controls().IsChoosable(7));
    melody->QuestionSource = 1;
    exercise.SetExerciseSetup(setup.get());
    EXPECT_TRUE(exercise.Controls().IsChoosable(7));
    // The never table is shared by all exercises and changes with the melody source; later tests
    // need it in its first state.
    ExerciseBase::ResetNeverOptions();
}

TEST_F(ExerciseBaseTest, EnteringPlacesTheSkinButtonsWithTheGapOfTheWindowWidth)
{
    // The two widths sit on either side of the limit: up to 840 the gap is 8, from 841 on it is
    // 18.
    for (auto [width, gap] : {std::pair{840, 8}, std::pair{841, 18}}) {
        harness.view.common.clientWidth = width;
        // Each button gets a different width, so a position worked out from the wrong neighbour
        // gives a wrong number.
        for (int i = 0; i < 5; ++i)
            harness.view.buttons[static_cast<std::size_t>(i)].width = 100 + i;
        harness.view.buttons[0].left = 10;
        TestExercise exercise(1);
        // The window state has to be filled before SetState(1), which copies it to the buttons and
        // actions.
        exercise.WinState().Buttons[2].ImageIndex = 7;
        exercise.WinState().Buttons[2].Caption = "Play";
        exercise.WinState().Buttons[2].Enabled = true;
        exercise.SetState(1);
        int expected = 10;
        for (int i = 1; i < 5; ++i) {
            // Each button starts where the one before it ends, plus the gap. At width 840, button
            // 1 stands at 10 + 100 + 8 = 118 and button 2 at 118 + 101 + 8 = 227.
            expected += 100 + (i - 1) + gap;
            EXPECT_EQ(harness.view.buttons[static_cast<std::size_t>(i)].left, expected) << width << " button " << i;
        }
        EXPECT_EQ(harness.view.buttons[2].image, 7);
        EXPECT_EQ(harness.view.buttons[2].transparent, 0xFF00FFu);
        // Both edges follow the button's width of 102: the right one is 102 - 1, the left one 102
        // - 126 = -24, outside the button.
        EXPECT_EQ(harness.view.buttons[2].captionRect, (std::array<int, 4>{102 - 126, 1, 101, 25}));
        EXPECT_EQ(harness.view.buttons[0].image, -1);   // only buttons 1 to 3 take pictures
        EXPECT_EQ(harness.view.control[2].caption, "Play");
        EXPECT_TRUE(harness.view.control[2].enabled);
        EXPECT_FALSE(harness.view.control[3].enabled);
        EXPECT_NE(exercise.AnswerList(), nullptr);
        // Leaving writes the actions' states back.
        harness.view.control[3].enabled = true;
        exercise.SetState(0);
        EXPECT_TRUE(exercise.WinState().Buttons[3].Enabled);
    }
}

// Serves as the selection and as the output it selects, so the changes sent to the pitch output
// end up in one list, in the order sent.
class RecordingProgramOutput final : public MidiServices::IProgramOutput, public MidiServices::IOutputSelection {
public:
    void ProgramChange(int channel, int program) override { changes.push_back({channel, program}); }
    void ListPrograms(int, std::vector<std::string>&) override {}
    IProgramOutput* PitchOutput() override { return this; }
    std::vector<std::pair<int, int>> changes;
};

TEST_F(ExerciseBaseTest, StartRunningSendsTheProgramChangesOfItsSounds)
{
    tCXProfiles profiles;
    ProfilesUnit::SetProfiles(&profiles);
    RecordingProgramOutput output;
    MidiServices::SetOutputSelection(&output);
    // Makes the changes go out although no external output is present; the last block switches it
    // off and expects silence.
    ProgramSettingsRec.SetByte(kPsAlwaysProgramChange, 1);
    // Reads the profile at the time of the call, so the expected pairs follow the values set
    // below.
    auto pair = [](const tCXProfile* p) { return std::pair<int, int>{p->Channel, p->Program}; };
    profiles.MetronomeProfile->Channel = 3;
    profiles.MetronomeProfile->Program = 115;
    profiles.MetronomeBeatProfile->Program = 116;
    profiles.PianoProfile->Program = 1;

    {   // metronome not on channel 9: metronome sounds, then the pitched sounds
        TestExercise exercise(9);
        exercise.OptionBits = 1u << kObMetronome;
        exercise.SetState(2);
        const std::vector<std::pair<int, int>> expected = {pair(profiles.MetronomeProfile),
                                                           pair(profiles.MetronomeBeatProfile),
                                                           pair(profiles.PianoProfile),
                                                           pair(profiles.StringInstrument),
                                                           pair(profiles.ChordsProfile)};
        // Comparing the whole list checks the order as well: metronome, beat, piano, strings,
        // chords.
        EXPECT_EQ(output.changes, expected);
    }
    output.changes.clear();
    profiles.MetronomeProfile->Channel = 9;
    {   // on channel 9 the percussion needs none; a clap exercise sends no pitched sounds
        TestExercise exercise(4);
        exercise.OptionBits = (1u << kObMetronome) | (1u << kObClapSounds);
        // The clap sounds use the alternative profile, so it too has to be on channel 9 for
        // nothing to be sent.
        profiles.GetAlternativeProfile()->Channel = 9;
        exercise.SetState(2);
        EXPECT_TRUE(output.changes.empty());
    }
    output.changes.clear();
    ProgramSettingsRec.SetByte(kPsAlwaysProgramChange, 0);
    {   // no external output (no MIDI list): nothing
        TestExercise exercise(9);
        exercise.SetState(2);
        EXPECT_TRUE(output.changes.empty());
    }
    // Both globals point at local objects and have to be cleared before those go.
    MidiServices::SetOutputSelection(nullptr);
    ProfilesUnit::SetProfiles(nullptr);
}

TEST_F(ExerciseBaseTest, StartRunningGivesTheDefaultToAnEnabledButton)
{
    struct Case {
        int remembered;
        std::array<bool, 5> enabled;
        int result;
    };
    // A remembered button is kept if it is enabled. Otherwise the first enabled one is taken,
    // button 0 in the second row and 1 in the third. Button 4 is not considered, so with only that
    // one enabled the result is -1.
    const Case cases[] = {{3, {true, true, true, true, false}, 3},
                          {3, {true, true, true, false, false}, 0},
                          {-1, {false, true, false, false, false}, 1},
                          {-1, {false, false, false, false, true}, -1}};
    for (const Case& c : cases) {
        TestExercise exercise(1);
        for (int i = 0; i < 5; ++i)
            exercise.WinState().Buttons[static_cast<std::size_t>(i)].Enabled = c.enabled[static_cast<std::size_t>(i)];
        exercise.WinState().DefaultButton = c.remembered;
        exercise.SetState(2);
        EXPECT_EQ(exercise.WinState().DefaultButton, c.result);
    }
}

TEST_F(ExerciseBaseTest, PausingStopsTheTimersAndTheStopwatch)
{
    TestExercise exercise(1);
    DataAxs::ScopedNow start(46000.5);
    exercise.SetState(2);
    EXPECT_EQ(exercise.FirstStart, 46000.5);
    harness.view.autoNewQuest.SetEnabled(true);
    harness.view.autoRepeat.SetEnabled(true);
    harness.view.control[4].enabled = false;
    // Laid over the first fixed time, a quarter of a day later; that difference is the exercise
    // time expected below.
    DataAxs::ScopedNow later(46000.75);
    exercise.SetState(1);
    EXPECT_FALSE(harness.view.autoNewQuest.Enabled());
    EXPECT_FALSE(harness.view.autoRepeat.Enabled());
    EXPECT_DOUBLE_EQ(exercise.ExerciseTime, 0.25);
    // Zero means the stopwatch is not running, so a second pause has no span left to add.
    EXPECT_EQ(exercise.StopwatchStart, 0);
}

TEST_F(ExerciseBaseTest, AutomaticReplayRepeatsUntilTheLimit)
{
    TestExercise exercise(1);
    exercise.SetState(1);
    exercise.SetRepeatLimit(2);
    exercise.AutoReplay = true;
    // One playing out of two allowed leaves room for one repeat, so the timer must start.
    exercise.SetPlayCount(1);
    exercise.UpdateRepeatControl();
    ASSERT_TRUE(harness.view.autoRepeat.Enabled());
    harness.view.autoRepeat.SetInterval(1000);
    EXPECT_TRUE(harness.view.autoRepeat.Tick());
    EXPECT_EQ(exercise.calls.back(), "repeat");
    // RepeatQuestion only records the call here, so the test raises the count itself. At the limit
    // the next tick has to switch the timer off.
    exercise.SetPlayCount(2);
    harness.view.autoRepeat.Tick();
    EXPECT_FALSE(harness.view.autoRepeat.Enabled());
}

TEST_F(ExerciseBaseTest, QuestionTimeLimitStartsWithTheKernelsSeconds)
{
    TestExercise exercise(1);
    exercise.TimeLimitOn = true;
    exercise.UpdateRepeatControl();
    EXPECT_TRUE(harness.view.timeLimit.Enabled());
    EXPECT_EQ(harness.view.timeLimit.Tag(), 0);   // no kernel: no seconds
}

TEST_F(ExerciseBaseTest, IntroductionListReplacesTheMainListAndGivesItBack)
{
    TestExercise exercise(1);
    exercise.SetState(1);
    // These pointers are kept to show that the main list is set aside, not rebuilt, while the
    // solution is shown.
    tCXQuestionVoiceList* main = exercise.AnswerList();
    tCXStaffVoice* mainVoice = exercise.GetAnswerVoice();
    ASSERT_NE(main, nullptr);
    exercise.SetShowSolution(true);
    tCXQuestionVoiceList* intro = exercise.AnswerList();
    EXPECT_NE(intro, main);
    // The answer voice has to follow the list in use, or notes would go to a voice that is not
    // shown.
    EXPECT_EQ(exercise.GetAnswerVoice(), intro->MainVoice());
    EXPECT_TRUE(exercise.GetAnswerVoice()->Visible());
    exercise.SetShowSolution(false);
    EXPECT_EQ(exercise.AnswerList(), main);
    EXPECT_EQ(exercise.GetAnswerVoice(), mainVoice);
    exercise.SetShowSolution(true);
    EXPECT_EQ(exercise.AnswerList(), intro);   // made once, kept
}

}  // namespace

namespace {

TEST_F(ExerciseBaseTest, StaffLayoutModesSplitAndMergeGrandStaves)
{
    TestExercise exercise(1);
    exercise.SetState(1);
    exercise.SetState(2);
    ASSERT_NE(exercise.AnswerList(), nullptr);
    tCXQuestionVoiceList& list = *exercise.AnswerList();
    list.System().AddStave(kClefTreble, false);
    list.System().AddStave(kClefTreble, false);
    auto upper = std::make_unique<tCXStaffVoice>(true);
    // The plain pointer is taken before the list receives ownership and stays usable while the
    // list holds the voice.
    tCXStaffVoice* second = upper.get();
    second->SetStaffIndex(1);
    list.Add(std::move(upper));

    exercise.SetStaffLayoutMode(1);
    // Mode 1 turns each of the two staves into a braced pair, which makes four. A voice on stave i
    // moves to 2 x i, so the one on stave 1 lands on 2.
    ASSERT_EQ(list.System().Count(), 4);
    EXPECT_TRUE(list.System().Item(0)->Braced);
    EXPECT_EQ(second->StaffIndex(), 2);   // below the first grand staff now
    exercise.SetStaffLayoutMode(1);       // already grand: nothing more
    EXPECT_EQ(list.System().Count(), 4);

    exercise.SetStaffLayoutMode(4);
    // Mode 4 folds each pair into a single bass stave: four become two, and the voice goes from
    // stave 2 back to 1. Without that step its index would point past the last stave.
    ASSERT_EQ(list.System().Count(), 2);
    EXPECT_EQ(second->StaffIndex(), 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(list.System().Item(i)->Braced);
        EXPECT_EQ(list.System().Item(i)->Clef, kClefBass);
    }
    EXPECT_EQ(exercise.StaffLayoutMode(), 4);
    EXPECT_EQ(exercise.Generator(), nullptr);
}

}  // namespace
