#pragma once

// The four intermediate bases between tExerciseBaseClass and the exercise
// types:
//   tInstrumentExercise  answered with tones on an instrument
//   tMeterExercise       runs in a meter against the player's clock
//   tRhythmExercise      a meter exercise whose question comes from tVGRhythm
//   tClapExercise        a rhythm exercise answered by clapping
// Main thread only.

#include <array>
#include <cstdint>
#include <memory>

#include "exercises/exbase.h"

class IViewClapManager;
struct tChordDefinition;
class tClapRhythm;
class tCXVoiceListRhythm;
class tPitchExSetup;
class tRhythmExSetupV6;
struct tChordItem;

class tInstrumentExercise : public tExerciseBaseClass {
public:
    tInstrumentExercise();

    // The base rule, then the repeat button: enabled when the answer voice
    // holds notes and the question is answered or may still be played.
    void SetRepeatLimit(int limit) override;
    void SetStaffLayoutMode(int mode) override;
    void SetNoteArticulation(int value) override;
    void CreateVoices() override;
    void ConfigureMidiPlayer() override;
    void NewQuestion() override;
    // Exercise types call it first, then score.
    void CheckAnswer() override;
    // The voice the answer instruments show.
    virtual void UpdateActiveVoice() = 0;
    virtual void ApplyStaffSettings();
    // The setup's 16-byte answer-input block, for the exercise types.
    virtual void ApplyInputSettings(const tRootKeyBlock& settings) { (void)settings; }
    tPitchExSetup* GetPitchSetup() const;
    // The octave shift that keeps a structure played on the setup's roots
    // within pitches 21..108 (built with the interval comparison).
    int OctaveShiftIntoRange(const tChordItem& structure) const;
    int OctaveShiftIntoRange(const tChordDefinition& definition) const;

    std::array<std::int32_t, 3> Fields{};

private:
    void EnablePlayStyles();
};

class tMeterExercise : public tExerciseBaseClass {
public:
    // The answer manager's current note index.
    void SetCurrentNoteIndex(int n);

    std::int32_t CountInLength = 0;   // player events before the answer
};

class tRhythmExercise : public tMeterExercise {
public:
    std::unique_ptr<tBasicVoiceGenerator> CreateQuestionGenerator() override;
    void SetNoteArticulation(int value) override { (void)value; }
    void CreateVoices() override;
    tRhythmExSetupV6* GetRhythmSetup() const;
    tVGRhythm* GetRhythmGenerator() const;
};

class tClapExercise : public tRhythmExercise {
public:
    tClapExercise();
    ~tClapExercise() override;

    // Code 10 is a clap, code 11 is ignored, the rest goes to the base.
    void OnAnswerManagerEvent(tCXInstrumentManagerBase& sender, std::uint8_t code) override;
    void EnterExercise() override;
    // The scorer's tap mode; takes the microphone out of the options while on.
    void SetClapMode(bool on) override;
    std::unique_ptr<tCXQuestionVoiceList> CreateAnswerVoiceList() override;
    void CreateVoices() override;
    void SetWideStaff(bool on);
    virtual void OnClap() = 0;
    void OnClapAnimationTimer(TMainTimer& sender);
    // The view's clap manager when it is the answer manager, else null.
    IViewClapManager* GetClapManager() const;
    tCXVoiceListRhythm* GetRhythmVoiceList() const;
    // On each player event: the next bar once the count-in is over; the
    // question ends after its last bar.
    void AdvanceBar();
    bool GetAutoNewQuestion() const { return AutoNewQuestion; }
    tClapRhythm& ClapRhythm() { return *m_clapRhythm; }

    std::array<std::int32_t, 3> Fields{};
    std::int32_t CurrentBar = 0;

protected:
    void AfterCreate() override;
    // One rhythm staff and the question voice, made the list's main voice.
    void CreateQuestionVoice(tCXQuestionVoiceList& list);

private:
    std::unique_ptr<tClapRhythm> m_clapRhythm;
};
