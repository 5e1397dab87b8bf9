#pragma once

// What exercise selection and result saving need of the exercises beyond
// the base class: the question items an identification exercise counts.

#include <cstdint>
#include <string>

class tExerciseBaseClass;

// The per-item counters of an identification exercise, items 1..120.
class IExerciseItemStatistics {
public:
    virtual ~IExerciseItemStatistics() = default;
    // Items of the built-in list (the rest are the user's definitions).
    virtual int BuiltInItemCount() const = 0;
    virtual int ItemAsked(int item) const = 0;
    virtual int ItemRight(int item) const = 0;
    virtual std::string ItemName(int item) const = 0;
};

constexpr int kResultItemLimit = 120;

// The staff layout group of an exercise: 1 tone, 2 melody, 3 progression, 0 none.
int StaffLayoutGroup(int exercise);
