#pragma once

// Rest filling along the beat groups of a time signature. The plan is a pure
// function so that the voices, the voice lists and the rhythm edit voice all
// split a span the same way; tCXStaffVoice::FillWithRests inserts it.

#include <vector>

#include "music/timesig.h"

namespace RestFill {

struct tRestValue {
    int value = 0;      // note-value code 1..6
    int modifier = 0;   // 0 plain, 1 dotted; a tuplet code only for a tail shorter than a 32nd
    bool operator==(const tRestValue&) const = default;
};

// The rests that fill ticks taken as the tail of a bar, in insertion order
// (inserted one after another they end on the group boundaries). A tail no
// table duration matches is left out and returned in unfilled. Without a
// defined time signature the span is one chunk of plain rests.
std::vector<tRestValue> PlanRests(const tTimeSignature* signature, int ticks, int& unfilled);

}  // namespace RestFill
