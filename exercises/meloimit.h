#pragma once

// Melodic imitation (exercise 14): a melody is played (the notes stay
// hidden) up to the replay limit in a row, the metronome goes on and the
// user sings or plays it back. Without a replay limit the melody repeats by
// itself after three bars of silence; with automatic new questions and no
// count-in the next melody is appended to the running playback. The bar
// strip above the staff shows where the exercise stands. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "exercises/barstrip.h"
#include "exercises/realtime.h"

class tCXVoiceListPitch;

class tExMeloImit : public tExRealTime {
public:
    tExMeloImit();
    ~tExMeloImit() override;

    void TryRepeatQuestion(TMainTimer& timer) override;
    void SetRepeatLimit(int limit) override;
    void EnterExercise() override;
    void ShowEditStaff(bool show) override;
    void AddEditStaff() override;
    void RemoveEditStaff() override;
    void OnAutoNewQuestion(TMainTimer& sender) override;
    void CreateVoices() override;
    void ApplySetup() override;
    void ResetExercise(bool clearTimes) override;
    void OnPlayerEventAt(std::int32_t time, int value) override;
    void NewQuestion() override;
    void RestartAnswer() override;
    // Plays the question (limit - play count + 1 times in a row).
    void RepeatQuestion() override;
    // Plays the own take.
    void Button3() override;
    // Shows the melody.
    void Button4() override;
    void CheckAnswer() override;
    void StopQuestion(bool byUser, bool finished, bool stopPlayer) override;
    bool GetPlayFirstTone() const override { return false; }
    bool HasSeveralVoices() const override;
    void OnRecordingStarted(bool fromMicrophone) override { AnswerFromMicrophone = fromMicrophone; }
    void ResetPlayback(bool stopPlayer) override;

    std::string ImitatePrompt() const;
    void SetBarDisplay(int value);
    // The prepared melody becomes the question.
    void SwapVoiceLists();
    void MarkChordVoices(tCXVoiceListPitch& list);
    // The strip for a paint box width and the caption font's text height.
    std::vector<BarStrip::tItem> PaintBars(int width, int textHeight) const;
    // The question starts (at the answer start beat, or at once).
    void StartQuestionPlayback(std::int32_t time);

    tCXVoiceListPitch* SpareList() const { return m_spare.get(); }

    std::uint8_t BarDisplay = 0;   // 0 none, 1 listen or count-in, k + 1 bar k
    bool Continuing = false;
    std::int32_t TakeBar = 0;
    bool NextQuestionScheduled = false;
    bool BeatsArriving = false;
    std::uint8_t Meter = 0;
    bool Checking = false;
    // Marked on every chord voice of a new melody.
    std::int32_t ChordCount = 0;

private:
    class tHeldMessages;

    void QuestionBarAdvance();
    void QuestionPlayed();
    void WaitingBarLine();
    void WaitingLastBeat();
    void TakeBarAdvance();
    void TakeLastBeat();
    // Generates the next melody into the spare list and appends it when the
    // meters agree; messages of the generator wait for the scoring.
    void PrepareNextMelody();
    void ShowHeldMessages();
    void ListenUnlessMicrophoneWanted();
    int MelodyBeats() const;
    void RepaintBars();

    std::unique_ptr<tCXVoiceListPitch> m_spare;
    std::unique_ptr<tHeldMessages> m_held;
};
