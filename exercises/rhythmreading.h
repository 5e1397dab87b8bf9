#pragma once

// Rhythmic sight-reading (exercise 5): a rhythm is shown on the staff, the
// player counts in and the user claps it in time with the metronome. The
// take is scored after the rhythm's last bar; the user can then hear the
// own claps or the rhythm. Main thread only.

#include "exercises/exbases.h"

class tRhythmReading : public tClapExercise {
public:
    tRhythmReading();

    // The automatic replay does not apply.
    void TryRepeatQuestion(TMainTimer& timer) override { (void)timer; }
    void OnAutoNewQuestion(TMainTimer& sender) override;
    void ApplySetup() override;
    void ResetExercise(bool clearTimes) override;
    void OnPlayerEvent(int value) override;
    void NewQuestion() override;
    void RestartAnswer() override;
    // Starts a take.
    void RepeatQuestion() override;
    // The own claps played back.
    void Button3() override;
    // The rhythm played.
    void Button4() override;
    void CheckAnswer() override;
    void StopQuestion(bool byUser, bool finished, bool stopPlayer) override;
    void OnClap() override;

    bool Reviewing = false;
    bool ReviewingOwnClaps = false;

private:
    void BarAdvance();
    void StartReview(bool ownClaps);
    void SetTapInput(bool on);
    bool RecordsWithMetronome() const;
    int BarCount() const;
};
