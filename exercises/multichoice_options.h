#pragma once

// The multiple-choice layer of the tone-identification family: one answer
// option per selected item in the answer list's option list, each holding
// the item's tones on the current question's root, so that choosing it
// enters those tones. Options are grouped by size when chords of different
// sizes are selected. Main thread only.

#include "exercises/questionlist.h"

class tCXMultiChoiceOption;

class tExMultipleChoice : public tExQuestionList {
public:
    tExMultipleChoice();

    void ApplySetup() override;
    bool ChooseQuestion() override;

    // --- operations of the layer, in slot order ---
    // The tones that stand for item in the current question.
    virtual void BuildOptions(tCXMultiChoiceOption& option, tCXVoice& voice, int item);
    virtual void GroupChoicesBySize();

    // existing >= 0 reuses that option; otherwise a new one is appended.
    void AddMultipleChoiceOption(int existing, int item);
};
