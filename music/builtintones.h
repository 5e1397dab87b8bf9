#pragma once

// The built-in intervals, chords, inversions, progressions and scales. The
// tone data is fixed; the names start as built-in placeholders and are
// replaced by language texts (ApplyLanguageTexts) and by the generated
// inversion and progression names.

#include <array>
#include <string>

#include "music/notes.h"

// Up to twelve tones and a name.
struct tChordDefinition {
    tChordItem chord;
    std::string name;
    bool operator==(const tChordDefinition&) const = default;
};

constexpr int kBuiltInIntervals = 37;
constexpr int kBuiltInIntervalSings = 49;
constexpr int kBuiltInChords = 28;
constexpr int kBuiltInInversions = 26;
constexpr int kBuiltInProgressions = 35;
constexpr int kBuiltInScales = 31;
constexpr int kInversionNameCount = 6;

struct tPredefinedTones {
    std::array<tChordDefinition, kBuiltInIntervals> intervals;
    std::array<tChordDefinition, kBuiltInChords> chords;
    std::array<tChordDefinition, kBuiltInInversions> inversions;
    std::array<tChordDefinition, kBuiltInProgressions> progressions;
    std::array<tChordDefinition, kBuiltInScales> scales;
    std::array<std::string, kInversionNameCount> inversionNames;
    std::string singAscendingFormat;    // one %s for the interval name
    std::string singDescendingFormat;
};

// The process-wide table. Main thread; only the language load and the
// inversion and progression lists write its names.
tPredefinedTones& PredefinedTones();

namespace BuiltinTones {

// Language-text numbers of the names; 0 where a name has none.
int IntervalTextId(int id);
int ChordTextId(int id);
int ScaleTextId(int id);
int InversionNameTextId(int index);
constexpr int kSingAscendingTextId = 3190;
constexpr int kSingDescendingTextId = 3192;

// Copies every non-empty language text over the name it numbers.
void ApplyLanguageTexts();
// Back to the built-in placeholders (for tests).
void ResetNames();

}  // namespace BuiltinTones
