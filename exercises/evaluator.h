#pragma once

// The root of the answer evaluators that an exercise owns; the evaluators
// themselves are in exercises/evaluators.h.

#include <cstdint>

class tBasicAnswerEvaluator {
public:
    tBasicAnswerEvaluator() = default;
    virtual ~tBasicAnswerEvaluator() = default;
    tBasicAnswerEvaluator(const tBasicAnswerEvaluator&) = delete;
    tBasicAnswerEvaluator& operator=(const tBasicAnswerEvaluator&) = delete;

    // A value of the owner's choosing (the exercise's setup, say); not read here.
    void SetOwner(std::intptr_t value) { m_owner = value; }
    std::intptr_t Owner() const { return m_owner; }

private:
    std::intptr_t m_owner = 0;
};
