#pragma once

// The root of the fourteen exercises: life-cycle state, the question cycle
// with its play counter and replay limits, answer counters and average
// score, feedback (state, icon, right or wrong sound, answer time), the
// stopwatch, the connection to the answer manager, the answer voice lists
// and the window state. The intermediate bases are in exercises/exbases.h.
// An exercise is made through CreateExercise, which lets the exercise type
// create its generator and evaluator after construction. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "setups/setuprecords.h"
#include "exercises/evaluator.h"
#include "exercises/exwinstate.h"
#include "exercises/generators.h"
#include "instruments/managerbase.h"

class tCXBasicManager;
class tCXQuestionVoiceList;
class tCXStaffVoice;
class tExSetupBase;
class tTutorLesson;
class TMainTimer;

// Option numbers of the two option sets (choosable, forced) of the control
// block, named after the setup window's permission boxes. Stored in setups,
// so they never change.
constexpr int kOptButtons = 0;
constexpr int kOptPiano = 1;
constexpr int kOptGuitar = 2;
constexpr int kOptStaff = 3;
constexpr int kOptMidiInput = 4;
constexpr int kOptMicrophone = 5;
constexpr int kOptPlayTones = 6;
constexpr int kOptShowFirstTone = 7;
constexpr int kOptShowKeySigns = 8;
constexpr int kOptTempoChange = 9;
constexpr int kOptAllowRepeatRhythm = 10;   // repeat the question after the answer
constexpr int kOptEvaluateNoteLength = 11;
constexpr int kOptAutoRepeat = 12;
constexpr int kOptAutoNewQuestion = 13;
constexpr int kOptSolfege = 14;
constexpr int kOptText = 15;
constexpr int kOptShowClaps = 16;
constexpr int kOptShowPitchCurve = 17;
constexpr int kOptPlayFirstTone = 18;
constexpr int kOptToneNaming = 21;
constexpr int kOptAnswerIdentification = 22;
constexpr int kOptAutoAnswer = 23;

// Option bits of the exercise type (HasOption): what the type supports.
constexpr int kObOptionList = 0;         // the answer list carries multiple-choice options
constexpr int kObClapSounds = 1;
constexpr int kObArticulation = 2;
constexpr int kObSustained = 3;          // the sustained articulation applies
constexpr int kObPlayStyles = 4;
constexpr int kObItemsNamed = 5;         // items have names, statistics and identification
constexpr int kObMetronome = 6;
constexpr int kObReplayLimitMenu = 7;    // the replay-limit menu applies
constexpr int kObReplayCounter = 8;      // the replay-limit label counts the plays
constexpr int kObMicClaps = 9;
constexpr int kObMicPitch = 10;
constexpr int kObNoteLengths = 11;       // the exercise can score note lengths
constexpr int kObCountInOnly = 12;       // the main window may play the count-in alone
constexpr int kObPlayFirstTone = 13;
constexpr int kObMicOrMidi = 14;         // microphone and MIDI keyboard exclude each other

// Run-flag bits.
constexpr int kRfMicrophoneWanted = 7;
constexpr int kRfMidiWasOn = 8;

// The control block copied from the setup: the two option sets and nine
// preset bytes (stored little-endian, as the setup record holds them).
class tControlBlock {
public:
    tControlBlock();
    std::uint32_t Choosable() const;
    std::uint32_t Forced() const;
    void SetChoosable(std::uint32_t set);
    void SetForced(std::uint32_t set);
    bool IsChoosable(int option) const { return option >= 0 && option < 32 && (Choosable() >> option) & 1u; }
    bool IsForced(int option) const { return option >= 0 && option < 32 && (Forced() >> option) & 1u; }

    std::uint8_t ToneNamingPreset() const { return m_bytes[8]; }
    std::uint8_t NoteIdPreset() const { return m_bytes[9]; }
    std::uint8_t ReplayLimitPreset() const { return m_bytes[10]; }
    std::uint8_t AutoNewQuestionDelayPreset() const { return m_bytes[11]; }
    std::uint8_t AutoReplayDelayPreset() const { return m_bytes[12]; }
    std::uint8_t AnswerTimeLimitPreset() const { return m_bytes[13]; }
    std::uint8_t AutoAnswerPreset() const { return m_bytes[14]; }
    std::uint8_t ArticulationPreset() const { return m_bytes[15]; }
    std::uint8_t PlayerMode() const { return m_bytes[16]; }   // 0..3; 4 the settings' value

    tWindowOptionBlock& Bytes() { return m_bytes; }
    const tWindowOptionBlock& Bytes() const { return m_bytes; }

private:
    tWindowOptionBlock m_bytes{};
};

class tExerciseBaseClass : private IManagerClient {
public:
    tExerciseBaseClass();
    virtual ~tExerciseBaseClass();
    tExerciseBaseClass(const tExerciseBaseClass&) = delete;
    tExerciseBaseClass& operator=(const tExerciseBaseClass&) = delete;

    // Second construction step (CreateExercise calls it once): the
    // exercise type's generator and evaluator, then AfterCreate.
    void CreateParts();

    // --- virtual operations, in the order of the class record ---
    virtual std::unique_ptr<tBasicVoiceGenerator> CreateQuestionGenerator() { return nullptr; }
    virtual std::unique_ptr<tBasicAnswerEvaluator> CreateAnswerEvaluator() { return nullptr; }
    // OnTimer of the automatic-replay timer.
    virtual void TryRepeatQuestion(TMainTimer& timer);
    // The answer manager's call-back (client codes mc...).
    virtual void OnAnswerManagerEvent(tCXInstrumentManagerBase& sender, std::uint8_t code) override;
    virtual void OnAnswerChanged() {}
    virtual void SetRepeatLimit(int limit);
    // 0 hidden, 1 paused, 2 running; see the state table in exbase.cpp.
    virtual void SetState(int newState);
    virtual void SetStaffLayoutMode(int mode);
    virtual void SetAnswered(bool value) { m_answered = value; }
    virtual void EnterExercise();
    virtual void PauseRunning();
    virtual void StartRunning();
    virtual void LeaveExercise();
    // Whether a count-in precedes the question.
    virtual bool GetPlayStyle() const;
    virtual void UpdateScoreDisplay();
    virtual void ShowEditStaff(bool show);
    virtual void AddEditStaff();
    virtual void RemoveEditStaff();
    // Score 0..100; the caller has counted the answer and added its score.
    virtual void HandInAnswer(int score);
    virtual void UpdateRepeatControl();
    virtual void SetNoteArticulation(int value) = 0;
    virtual void OnAutoNewQuestion(TMainTimer& sender) = 0;
    virtual void SetClapMode(bool on) { (void)on; }
    virtual std::unique_ptr<tCXQuestionVoiceList> CreateAnswerVoiceList() = 0;
    // Fills the current answer list with its voices.
    virtual void CreateVoices() = 0;
    virtual void ConfigureMidiPlayer();
    virtual void ApplySetup();
    virtual void ResetExercise(bool clearTimes);
    virtual void ResetAnswerInput();
    virtual void OnPlayerEvent(int value);
    virtual void NewQuestion();
    virtual void RestartAnswer();
    // Index -1: the exercise's own list.
    virtual void PrepareAnswerStaff(tCXQuestionVoiceList& list, int index);
    virtual void RefreshAnswerStaff() {}
    virtual void RepeatQuestion() = 0;
    virtual void Button3() = 0;
    virtual void Button4() = 0;
    virtual void CheckAnswer() = 0;
    virtual void StopQuestion(bool byUser, bool finished, bool stopPlayer);
    virtual void SetShowSolution(bool intro);
    virtual void RefreshStaff();

    // --- used by the kernel, the subclasses and the windows ---
    void SetTutorLesson(tTutorLesson* lesson, bool intro);
    void InitExercise(bool intro);
    // Not owned; null clears it.
    void SetExerciseSetup(tExSetupBase* setup);
    // Not owned; detaches from the old manager first.
    void SetAnswerManager(tCXBasicManager* manager);
    void SetButtonEnabled(int index, bool enabled);
    // False (nothing changes) unless index is 0..4 and that button is enabled.
    bool SetDefaultButton(int index);
    // The current user's per-exercise value (the staff zoom) at UserValueIndex;
    // 0 without a logged-in user.
    void SaveUserExerciseValue(int value);
    int GetUserExerciseValue() const;
    int AverageScore() const;
    bool IsLessonComplete() const;
    bool HasOption(int bit) const { return bit >= 0 && bit < 16 && (OptionBits >> bit) & 1u; }
    void SetPlayCount(int n);
    void SetFeedbackState(int state, bool transient);
    void SetInfoText(const std::string& text, bool transient);
    void SetInfoText2(const std::string& text);
    void ShowInfoText2(bool show);
    void ShowStaff(bool show);
    void RestoreInfoLine();
    void StartStopwatch();
    void StopStopwatch();
    void ResetStaffScroll();
    void ResetMetronomeDisplay();
    // 0 no microphone; 1 claps, 2 pitch mode 2, 3 pitch.
    int GetMicrophoneMode() const;
    int GetQuestionTempo() const;
    void ApplyPlayerMode();
    tCXStaffVoice* GetAnswerVoice() const { return m_answerVoice; }

    // Right/wrong exercises (1, 2, 3, 7, 8, 12) score 0 or 100.
    bool IsRightWrongExercise() const;
    // Whether the status shows how many answers were right: where every
    // answer scores 0 or 100.
    virtual bool ShowsCorrectTotal() const { return IsRightWrongExercise(); }
    // Shown: state 1 or 2.
    bool IsShown() const { return m_state != 0; }
    int State() const { return m_state; }
    int PlayCount() const { return m_playCount; }
    bool Answered() const { return m_answered; }
    tBasicVoiceGenerator* Generator() const { return m_generator.get(); }
    tBasicAnswerEvaluator* Evaluator() const { return m_evaluator.get(); }
    tCXBasicManager* AnswerManager() const { return m_answerManager; }
    tCXQuestionVoiceList* AnswerList() const { return m_answerList; }
    tExSetupBase* Setup() const { return m_setup; }
    tTutorLesson* Lesson() const { return m_lesson; }
    tExWinState& WinState() { return m_winState; }
    const tExWinState& WinState() const { return m_winState; }
    tControlBlock& Controls() { return m_controls; }
    const tControlBlock& Controls() const { return m_controls; }
    int ReplayLimit() const { return m_replayLimit; }
    int StaffLayoutMode() const { return m_staffLayoutMode; }

    std::uint8_t ExerciseNumber = 0;
    std::uint16_t OptionBits = 0;
    std::uint16_t RunFlags = 0;
    std::int32_t AnswerStep = 0;
    std::int32_t PlayerEventCount = 0;
    std::uint8_t UserValueIndex = 1;
    // Read by the common form's answer-manager set-up: 1 rhythm correction,
    // 2 visible cursor, 3 chord progression, 4 invisible cursor, 5 clap,
    // 6 basic, 7 pitch, 0 none; and the edit manager's tone insertion.
    std::uint8_t AnswerManagerKind = 0;
    std::uint8_t ToneInsertion = 1;
    bool ItemFlag = false;
    // Time values in days.
    double FirstStart = 0;
    double ExerciseTime = 0;
    double TotalTime = 0;
    double StopwatchStart = 0;
    double AnswerTime = 0;
    double QuestionStart = 0;
    std::int32_t AnsweredCount = 0;
    std::int32_t ScoreSum = 0;
    bool LastAnswerRight = false;
    std::int32_t LastScore = 0;
    std::int32_t LessonRequiredCount = 0;
    std::int32_t LessonExtraCount = 0;
    bool AutoNewQuestion = false;
    bool AutoNewQuestionRightOnly = false;
    bool AutoReplay = false;
    bool SuppressReplay = false;
    bool TimeLimitOn = false;
    // Melodic dictation's result voice while the introduction list shows.
    tCXStaffVoice* AsideVoice = nullptr;

protected:
    virtual void AfterCreate() {}
    // Replaces the generator (exercise types with a generator of their own kind).
    void SetGenerator(std::unique_ptr<tBasicVoiceGenerator> generator) { m_generator = std::move(generator); }
    tCXQuestionVoiceList* MainList() const { return m_mainList.get(); }
    tCXQuestionVoiceList* IntroList() const { return m_introList.get(); }

private:
    void PlayFeedbackSound(bool passed);
    void PlaceControlButtons();
    void ApplyStaffClefs(int mode);

    std::int32_t m_playCount = 0;
    std::uint8_t m_state = 0;
    std::unique_ptr<tBasicVoiceGenerator> m_generator;
    std::unique_ptr<tBasicAnswerEvaluator> m_evaluator;
    bool m_answered = false;
    std::uint8_t m_replayLimit = 0;
    tCXBasicManager* m_answerManager = nullptr;
    std::uint8_t m_staffLayoutMode = 0;
    // The current list is the main list or the introduction list.
    tCXQuestionVoiceList* m_answerList = nullptr;
    tCXStaffVoice* m_answerVoice = nullptr;
    std::unique_ptr<tCXQuestionVoiceList> m_mainList;
    tCXStaffVoice* m_mainVoice = nullptr;
    bool m_mainSaved = false;
    std::unique_ptr<tCXQuestionVoiceList> m_introList;
    tCXStaffVoice* m_introVoice = nullptr;
    tTutorLesson* m_lesson = nullptr;
    tExSetupBase* m_setup = nullptr;
    tExWinState m_winState;
    tControlBlock m_controls;
};

// Makes an exercise and its parts.
template <class T>
std::unique_ptr<T> CreateExercise()
{
    auto exercise = std::make_unique<T>();
    exercise->CreateParts();
    return exercise;
}
