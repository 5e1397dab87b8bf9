#pragma once

// The base of the two exercises answered live against the metronome
// (melodic sight-reading and melodic imitation): the question voice in a
// pitch voice list, the count-in with its reference-tone cues, the beat
// clock on which every later decision is taken, the reset of the player
// state, the first steps of checking and the feedback texts. Decisions
// count player events; the millisecond time of an event only becomes the
// start time of a take. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "exercises/exbases.h"

class tAEPitch;
class tCXPitchManager;
class tCXVoiceListPitch;
class tMelodyExSetupV6;
class tVGMelody;

class tExRealTime : public tMeterExercise {
public:
    tExRealTime();
    ~tExRealTime() override;

    std::unique_ptr<tBasicVoiceGenerator> CreateQuestionGenerator() override;
    std::unique_ptr<tBasicAnswerEvaluator> CreateAnswerEvaluator() override;
    // Takes from the microphone (12) or an instrument (13) begin the take;
    // the end of a recording's playback (14) stops the question.
    void OnAnswerManagerEvent(tCXInstrumentManagerBase& sender, std::uint8_t code) override;
    void SetStaffLayoutMode(int mode) override;
    // A count-in precedes the question: the lead-in switch, the first tone or
    // the setup's cadence.
    bool GetPlayStyle() const override;
    // Sets the feedback text of the score, then the base feedback.
    void HandInAnswer(int score) override;
    void SetNoteArticulation(int value) override { RefreshQuestion(value); }
    // The list's articulation becomes value (1 as 2) unless it is 4.
    void RefreshQuestion(int value);
    void SetClapMode(bool on) override { (void)on; }
    std::unique_ptr<tCXQuestionVoiceList> CreateAnswerVoiceList() override;
    void CreateVoices() override;
    void ConfigureMidiPlayer() override;
    void ApplySetup() override;
    void ResetExercise(bool clearTimes) override;
    // The kernel's route: the event's time is "now" for the pitch manager.
    void OnPlayerEvent(int value) override { OnPlayerEventAt(0, value); }
    // One player event: time its millisecond clock (0 for now), value the
    // beat within the bar or -2 at the end of playback.
    virtual void OnPlayerEventAt(std::int32_t time, int value);
    // Writes a new melody into the question voice.
    void RestartAnswer() override;
    // The first steps of checking; the exercise types add the scoring.
    void CheckAnswer() override;
    void StopQuestion(bool byUser, bool finished, bool stopPlayer) override;

    virtual bool GetPlayFirstTone() const { return PlayFirstTone; }
    virtual bool HasSeveralVoices() const = 0;
    virtual void OnRecordingStarted(bool fromMicrophone) = 0;
    // The caller has reset the player and set the tempo.
    virtual void ScheduleCountIn();
    virtual void ResetPlayback(bool stopPlayer);
    void SetShowPitchCurve(bool show);

    tMelodyExSetupV6* GetMelodySetup() const;
    tCXVoiceListPitch* GetPitchVoiceList() const;
    // The answer manager when it is the pitch manager, else null.
    tCXPitchManager* GetPitchManager() const;
    tVGMelody* GetMelodyGenerator() const;
    tAEPitch* GetPitchEvaluator() const;
    tCXStaffVoice* QuestionVoice() const;
    bool HasRhythm() const;
    void SetCadenceStyle(bool on);
    // Group 31..33 selects reference tones of the key, 34 none.
    void ShowReferenceCue(int group);
    std::string VoiceLabel() const;
    std::string PartPrompt() const;
    std::string StartPrompt() const;
    std::string CountInText(const std::string& value) const;
    // At the first beat of each bar of a review.
    void AdvanceReviewBar();

    std::int32_t EndBeat = -1;
    std::array<std::int32_t, 4> CueBeats{-1, -1, -1, -1};   // cues 31..34
    std::int32_t FirstToneBeat = -1;
    std::int32_t LastCountInBarBeat = -1;
    std::int32_t AnswerBar = -1;
    std::int32_t BarCount = 0;
    bool AnswerFromMicrophone = false;
    bool PlayFirstTone = false;   // the main window's option
    bool ReviewMode = false;
    bool ReviewingOwnAnswer = false;

protected:
    // The staff and the question voice of a new list (the spare list too).
    void BuildQuestionVoice(tCXQuestionVoiceList& list);
    // The beat clock at the first or last beat of a bar of the list's meter.
    bool AtFirstBeatOfBar() const;
    bool AtLastBeatOfBar() const;
    // Beats scheduled on the player so far.
    int BeatsScheduled() const;
    int BeatTicks() const;
    bool FirstNoteIsRest() const;
    int LeadingRestBars() const;
    // The first pitch of the question voice that sounds, -1 none.
    int FirstSoundingPitch() const;
    // Every note of the question voice gets the neutral colour.
    void NeutralQuestionColours();
    // Generates into a question voice of list; false when the generator refused.
    bool GenerateInto(tCXVoiceListPitch& list);
    void SetPlayerTempo();
    // One metronome bar with an end marker, clicks written for it and then
    // back to the play-with-metronome switch.
    void AddEndBar();
    void ClearCues();
    void RepaintManager();
    bool AutoShowSolution() const;
};
