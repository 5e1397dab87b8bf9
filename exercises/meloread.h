#pragma once

// Melodic sight-reading (exercise 13): a melody is shown, the player counts
// in and the user sings or plays it against the metronome. A single-voice
// take waits for the singer bar by bar; with an accompaniment the take
// begins at once while the accompaniment plays. After the last bar the
// take is scored; the user may then hear the solution or the own take.
// Main thread only.

#include "exercises/realtime.h"

class tExMeloRead : public tExRealTime {
public:
    tExMeloRead();

    bool GetPlayStyle() const override;
    void OnAutoNewQuestion(TMainTimer& sender) override;
    void ResetExercise(bool clearTimes) override;
    void OnPlayerEventAt(std::int32_t time, int value) override;
    void NewQuestion() override;
    void RestartAnswer() override;
    // Starts a take of the shown melody.
    void RepeatQuestion() override;
    // Plays the own take.
    void Button3() override;
    // Plays the solution.
    void Button4() override;
    void CheckAnswer() override;
    void StopQuestion(bool byUser, bool finished, bool stopPlayer) override;
    bool HasSeveralVoices() const override;
    void OnRecordingStarted(bool fromMicrophone) override;

    std::string SingPrompt() const;
    void PrepareReview();

    // An accompaniment plays while the question voice is sung.
    bool SeveralVoices = false;

private:
    void OnReviewBeat(int value);
    void OnTakeBeat(std::int32_t time);
    // The first beat of a bar while the take runs against the bar clock.
    void AdvanceTakeBar();
    // Exactly one melody voice of the first kind: the take's start skips
    // the melody's leading rest bars.
    bool CancelLeadIn() const;
    void ListenUnlessMicrophoneWanted();
    void StartTimeLimit();
};
