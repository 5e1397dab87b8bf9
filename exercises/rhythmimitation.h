#pragma once

// Rhythm imitation (exercise 4): a rhythm is played with its notation
// hidden and the user claps it back in time, on the clap pad, the space
// bar, a MIDI key or the microphone. The phases (count-in, question, waiting
// for the first clap, take, scored, review) follow the player's beat clock;
// with the clap manager recording against the metronome the take starts at
// a bar line, otherwise the first clap starts a silent metronome. With the
// automatic new question the next rhythm can follow seamlessly. Main thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "exercises/exbases.h"
#include "exercises/barstrip.h"

class tRhythmImitation : public tClapExercise {
public:
    tRhythmImitation();
    ~tRhythmImitation() override;

    void TryRepeatQuestion(TMainTimer& timer) override;
    void SetRepeatLimit(int limit) override;
    void EnterExercise() override;
    void ShowEditStaff(bool show) override;
    void OnAutoNewQuestion(TMainTimer& sender) override;
    void CreateVoices() override;
    void ApplySetup() override;
    void ResetExercise(bool clearTimes) override;
    void OnPlayerEvent(int value) override;
    void NewQuestion() override;
    void RestartAnswer() override;
    void RepeatQuestion() override;
    // The user's claps played back.
    void Button3() override;
    // Shows the rhythm.
    void Button4() override;
    void CheckAnswer() override;
    void StopQuestion(bool byUser, bool finished, bool stopPlayer) override;
    void OnClap() override;

    void ResetPlayback(bool stopPlayer);
    void SetBarDisplay(int value);
    // The prepared next rhythm becomes the question.
    void SwapVoiceLists();
    // The bar strip's items for a paint box width and the caption font's
    // text height; the centre pictures are chosen for the whole strip.
    std::vector<BarStrip::tItem> PaintBars(int width, int textHeight) const;

    tCXVoiceListRhythm* SpareList() const { return m_spare.get(); }

    int BarDisplay = 0;              // 0 none, 1 listen or count-in, k the segment of bar k - 1
    bool Continuing = false;
    std::int32_t TakeBar = 0;
    std::int32_t EndBeat = -1;
    std::int32_t ReviewEndBeat = -1;
    bool NextQuestionScheduled = false;
    bool BeatsArriving = false;
    std::uint8_t Meter = 0;
    bool Checking = false;
    bool Reviewing = false;

private:
    void StartQuestionPlayback(int time);
    void AddQuestionVoice();
    void AddMetronomeBar(bool clicks, bool endMarker);
    void QuestionBarAdvance();
    void QuestionPlayed();
    void WaitingBarLine();
    void WaitingLastBeat();
    void TakeBarAdvance();
    void TakeLastBeat();
    void SetTapInput(bool on);
    bool RecordsWithMetronome() const;
    int BarCount() const;
    std::string ImitatePrompt() const;

    std::unique_ptr<tCXVoiceListRhythm> m_spare;
};
