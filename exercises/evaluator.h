#pragma once

// The root of the answer evaluators that an exercise owns; the evaluators
// themselves come with the exercise types.

class tBasicAnswerEvaluator {
public:
    tBasicAnswerEvaluator() = default;
    virtual ~tBasicAnswerEvaluator() = default;
    tBasicAnswerEvaluator(const tBasicAnswerEvaluator&) = delete;
    tBasicAnswerEvaluator& operator=(const tBasicAnswerEvaluator&) = delete;
};
