#pragma once

// Interval comparison (exercise 3): two intervals, A and then B, are played
// and the user presses A or B for the larger one. The intervals come from
// the setup's interval selection; the answer buttons "&A" and "&B" and their
// coloured shapes are main-window components reached through the view.
// Every answer scores 0 or 100. Main thread only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "exercises/exbases.h"
#include "music/notes.h"

class tChordExSetupV6;

namespace IntervalComparison {
// The octave shift that keeps an interval of tones lo..hi (relative to the
// root) on roots low..high within the piano's 21..108; the lower bound's
// rule wins when both apply.
int OctaveShift(int low, int high, int lo, int hi);
// Whole octaves that bring the tones lowest..highest into MIDI's 0..127.
int OctavesIntoMidi(int lowest, int highest);
}  // namespace IntervalComparison

// Answer-button states: the colour of the shape beside the button.
constexpr int kAbWrong = 0;     // red
constexpr int kAbRight = 1;     // green
constexpr int kAbPlaying = 2;   // light yellow
constexpr int kAbHidden = 3;

struct tComparedInterval {
    tChordItem Tones;   // pitches relative to middle C
    std::string Name;
};

class tIntervalSam : public tInstrumentExercise {
public:
    static constexpr int kMaxIntervals = 37;

    tIntervalSam();
    // The answer buttons keep no handler of an exercise that is gone.
    ~tIntervalSam() override;

    void EnterExercise() override;
    void ShowEditStaff(bool show) override;
    void OnAutoNewQuestion(TMainTimer& sender) override;
    std::unique_ptr<tCXQuestionVoiceList> CreateAnswerVoiceList() override;
    void CreateVoices() override;
    void ApplySetup() override;
    void ResetExercise(bool clearTimes) override;
    void OnPlayerEvent(int value) override;
    void NewQuestion() override;
    void RestartAnswer() override;
    void PrepareAnswerStaff(tCXQuestionVoiceList& list, int index) override;
    void RepeatQuestion() override;
    // Play interval A (Button3) or B (Button4).
    void Button3() override;
    void Button4() override;
    // The time limit's answer: always wrong.
    void CheckAnswer() override;
    void StopQuestion(bool byUser, bool finished, bool stopPlayer) override;
    void SetShowSolution(bool intro) override { (void)intro; }
    void UpdateActiveVoice() override;

    // Answer while unanswered; afterwards play that interval.
    void ButtonAClick();
    void ButtonBClick();
    // answer: 1 A, 2 B, 0 none (always wrong).
    void CheckIntervalComparison(int answer);
    void SetAnswerButtonState(bool isA, int state);
    void UpdateAnswerButtons();
    void PlayQuestion();
    // which: 0 A, 1 B.
    void PlayInterval(int which);
    void ChooseTwoIntervals();
    void AddInterval(int index, int root, bool down = false);
    // The lower and upper tone of pair 0 (A) or 1 (B), in either written order.
    tCXNoteEx* LowNote(int pair) const;
    tCXNoteEx* HighNote(int pair) const;

    int AnswerButtonState(bool isA) const { return m_buttonState[isA ? 0 : 1]; }
    int IntervalSize(int index) const;

    std::uint8_t IntervalCount = 0;
    std::array<tComparedInterval, kMaxIntervals + 1> Intervals{};   // [0] unused
    std::vector<std::uint8_t> PlayTypes{0};
    std::int32_t IntervalA = 0;
    std::int32_t IntervalB = 0;
    std::int32_t PreviousRootA = 0;
    std::int32_t PreviousRootB = 0;
    std::uint8_t Larger = 0;   // 1 A, 2 B
    bool ShowNames = false;
    bool CommonTop = false;
    bool WrittenDown = false;   // the pairs are written (and played) upper tone first
    std::int32_t BStartMark = -1;
    std::int32_t EndMark = -1;
    std::int32_t SingleEndMark = -1;

private:
    tChordExSetupV6* ChordSetup() const;
    void ChooseRoots(int& rootA, int& rootB);
    void ShareUpperLetters();
    void ShowButtonCaptions(bool names);
    void PlayNotes(int first, int last);
    // Replays one interval: the rule Button3 and Button4 share.
    void ReplayInterval(int which);
    // Time limit on and not running, or auto replay on.
    bool WantsRepeatControl() const;

    std::array<int, 2> m_buttonState{kAbHidden, kAbHidden};
};
