#pragma once

// Rhythmic dictation (exercise 11): a rhythm is played and the user writes
// it down with the note-entry toolbar into an edit rhythm voice. Handing in
// compares the notation with the rhythm bar by bar; after an imperfect
// answer the rhythm is shown on a staff below the user's. Main thread only.

#include <cstdint>
#include <memory>

#include "exercises/exbases.h"

class tCXEditRhythmVoice;
class tCXEditVoice;
class tCXEditVoiceManager;
class tCXVoiceListEdit;
class tNotationRhythm;

class tRhythmNotation : public tRhythmExercise {
public:
    tRhythmNotation();
    ~tRhythmNotation() override;

    void OnAnswerChanged() override;
    void SetAnswered(bool value) override;
    void ShowEditStaff(bool show) override;
    void AddEditStaff() override;
    void OnAutoNewQuestion(TMainTimer& sender) override;
    void SetClapMode(bool on) override;
    std::unique_ptr<tCXQuestionVoiceList> CreateAnswerVoiceList() override;
    void CreateVoices() override;
    void ApplySetup() override;
    void ResetExercise(bool clearTimes) override;
    void OnPlayerEvent(int value) override;
    void NewQuestion() override;
    void RestartAnswer() override;
    void PrepareAnswerStaff(tCXQuestionVoiceList& list, int index) override;
    // Plays the rhythm.
    void RepeatQuestion() override;
    // Plays the user's notation.
    void Button3() override;
    // Hands the notation in.
    void Button4() override;
    void CheckAnswer() override;
    void StopQuestion(bool byUser, bool finished, bool stopPlayer) override;
    void RefreshStaff() override;

    tNotationRhythm& Checker() { return *m_checker; }
    tCXVoiceListEdit* EditList() const;
    tCXEditVoice* EditVoice() const;
    tCXStaffVoice* QuestionVoice() const;
    // The note values (bit v for value v) the toolbar accepts for a generated
    // rhythm whose shortest value is given: that value up to 7.
    static std::uint8_t InputMaskFrom(int shortestNoteValue);

    std::int32_t BarCounter = -1;
    bool PlayingOwnNotation = false;

protected:
    void AfterCreate() override;

private:
    void Play(bool own);
    void Prompt();
    bool RhythmClef() const;
    int BarCount() const;
    tCXEditVoiceManager* EditManager() const;

    std::unique_ptr<tNotationRhythm> m_checker;
};
