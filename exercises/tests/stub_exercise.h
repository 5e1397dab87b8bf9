#pragma once

// An instrument exercise with nothing of its own: tests derive from it when
// they only need an exercise to start, route to or count.

#include <memory>

#include "exercises/exbases.h"

class tStubExercise : public tInstrumentExercise {
public:
    void UpdateActiveVoice() override {}
    void OnAutoNewQuestion(TMainTimer&) override {}
    std::unique_ptr<tCXQuestionVoiceList> CreateAnswerVoiceList() override { return nullptr; }
    void RepeatQuestion() override {}
    void Button3() override {}
    void Button4() override {}
};
