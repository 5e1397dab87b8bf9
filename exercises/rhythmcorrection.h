#pragma once

// Rhythm error detection (exercise 6): a rhythm is shown and a version with
// a few notes changed is played; the user marks the written notes that
// sounded different and hands the marks in. Each found change counts 100,
// each false mark takes 50 off, divided by the number of changes. When no
// note of a rhythm can change, the question is not posed. Main thread only.

#include <memory>
#include <string>

#include "exercises/exbases.h"

class tCorrectionRhythm;
class tCXEditVoice;
class tCXVoiceListEdit;

class tRhythmCorrection : public tRhythmExercise {
public:
    tRhythmCorrection();
    ~tRhythmCorrection() override;

    void SetAnswered(bool value) override;
    void ShowEditStaff(bool show) override;
    void OnAutoNewQuestion(TMainTimer& sender) override;
    std::unique_ptr<tCXQuestionVoiceList> CreateAnswerVoiceList() override;
    void CreateVoices() override;
    void ApplySetup() override;
    void ResetExercise(bool clearTimes) override;
    void OnPlayerEvent(int value) override;
    void NewQuestion() override;
    void RestartAnswer() override;
    // Plays the changed version.
    void RepeatQuestion() override;
    // Plays the written rhythm.
    void Button3() override;
    // Hands the marks in.
    void Button4() override;
    void CheckAnswer() override;
    void StopQuestion(bool byUser, bool finished, bool stopPlayer) override;
    void RefreshStaff() override;

    tCorrectionRhythm& Correction() { return *m_correction; }
    tCXVoiceListEdit* EditList() const;
    // The written rhythm, whose notes the user marks.
    tCXEditVoice* WrittenVoice() const;
    // The changed version that is played.
    tCXStaffVoice* ChangedVoice() const;

    std::string ResultText;
    std::int32_t BarCounter = -1;
    bool PlayingQuestion = false;
    // False when the last rhythm had no note that could change.
    bool Posed = false;

protected:
    void AfterCreate() override;

private:
    void Play(bool question);
    void Prompt();
    void BarAdvance();
    int BarCount() const;

    std::unique_ptr<tCorrectionRhythm> m_correction;
};
