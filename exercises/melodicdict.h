#pragma once

// Melodic dictation (exercise 9): a melody from the melody maker or the
// song database is played and written down note by note; the answer is
// scored by pitches and, for a melody with rhythm, by rhythms. The question
// comes whole from tVGMelody; the family gives playback, hints, solution
// and checking. Main thread only.

#include <cstdint>
#include <memory>

#include "exercises/tonesid.h"

class IViewAction;

class tExMelodicDict : public tExTonesID {
public:
    // The menu entries of the main window that only a melody with rhythm shows.
    struct tMetronomeMenus {
        IViewAction* Menub_PlayWithmetronome = nullptr;
        IViewAction* Menub_PlayLeadIn = nullptr;
        IViewAction* Action_MetronomeVisible = nullptr;
    };

    tExMelodicDict();
    ~tExMelodicDict() override;

    std::unique_ptr<tBasicVoiceGenerator> CreateQuestionGenerator() override;
    void CreateVoices() override;
    void ApplySetup() override;
    void ResetExercise(bool full) override;
    void SetNoteArticulation(int value) override;
    bool ChooseQuestion() override;
    void PreparePlayer(int reason, bool beforeCountIn) override;
    void UpdateWideRangeOption() override;
    void UpdateActiveVoice() override;
    void AddEditStaff() override;
    void RemoveEditStaff() override;
    void ApplyStaffSettings() override;
    void ShowEditStaff(bool show) override;
    void SetShowSolution(bool intro) override;
    // CheckMelodicDictation.
    void EvaluateAnswer() override;

    tMelodyExSetupV6* GetMelodySetup() const;
    bool FromDatabase() const;
    // Not owned; the main window hands them over.
    void SetMetronomeMenus(const tMetronomeMenus& menus) { m_menus = menus; }

    // The chord count each chord-progression voice of a question is given;
    // kept until its effect on those voices is settled.
    std::int32_t ChordCount = 0;

private:
    void ClearQuestionVoices();
    void PlaceSolutionStaff();
    bool MetronomeMenuVisible() const;

    tMetronomeMenus m_menus;
    tCXEditVoice* m_mainEdit = nullptr;       // the main list's, while the introduction shows
    tCXStaffVoice* m_mainQuestion = nullptr;
};
