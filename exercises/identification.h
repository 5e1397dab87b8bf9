#pragma once

// The four multiple-choice identification exercises: chord (1), interval
// (2), chord inversion (7) and scale (8). They differ in the definition
// list, the reference tone, how the voices are written and a few rules of
// their own (interval buttons as a keyboard, the melodic minor scale that
// comes back down in its natural form). Main thread only.

#include "exercises/multichoice_options.h"

class tExChordID : public tExMultipleChoice {
public:
    tExChordID();
    void CreateVoices() override;
    void ApplySetup() override;
    bool ChooseQuestion() override;
    int GetReferenceToneIndex(int item, int variant, bool descending) const override;
};

class tExIntervalID : public tExMultipleChoice {
public:
    tExIntervalID();
    void CreateVoices() override;
    void ApplySetup() override;
    int GetReferenceToneIndex(int item, int variant, bool descending) const override;
    int GetRootOffset(int item, bool descending) const override;
    // The buttons are a keyboard of interval sizes, never grouped.
    void GroupChoicesBySize() override;
};

class tExChordInvID : public tExMultipleChoice {
public:
    tExChordInvID();
    void CreateVoices() override;
    void ApplySetup() override;
    int GetReferenceToneIndex(int item, int variant, bool descending) const override;
    int GetRootOffset(int item, bool descending) const override;
};

class tExScaleID : public tExMultipleChoice {
public:
    tExScaleID();
    void CreateVoices() override;
    void ApplySetup() override;
    bool ChooseQuestion() override;
    void ResetExercise(bool full) override;
    void SetNoteArticulation(int value) override;
    int GetRootOffset(int item, bool descending) const override;
    void BuildToneVoice(tCXVoice& voice, int item, bool reversed, int degree, int root, int variant) override;
    int IdentifyAnswer() override;
    void ScheduleVoices(int reason) override;
    void BuildOptions(tCXMultiChoiceOption& option, tCXVoice& voice, int item) override;

    // target := source in the other minor form (raised 6th and 7th from the
    // top when descending, lowered from the bottom otherwise).
    void CopyOtherMinorForm(const tCXVoice& source, tCXVoice& target) const;
};

// The built-in melodic minor and natural minor scales.
constexpr int kItemMelodicMinor = 9;
constexpr int kItemNaturalMinor = 6;
