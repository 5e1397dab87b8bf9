#pragma once

// Exercise numbers: 0 is the home screen, 1..14 the exercise areas. The same
// numbers tag the main window's exercise actions and are stored in results,
// setups and course states, so they never change.

#include <cstdint>

using tExerciseID = std::uint8_t;

inline constexpr tExerciseID exNone = 0;
inline constexpr tExerciseID ex1ChordID = 1;
inline constexpr tExerciseID ex2IntvID = 2;
inline constexpr tExerciseID ex3IntvComp = 3;
inline constexpr tExerciseID ex4RhythmImit = 4;
inline constexpr tExerciseID ex5RhythmRead = 5;
inline constexpr tExerciseID ex6RhythmCorr = 6;
inline constexpr tExerciseID ex7ChordInv = 7;
inline constexpr tExerciseID ex8ScaleID = 8;
inline constexpr tExerciseID ex9MeloDict = 9;
inline constexpr tExerciseID ex10ChordProg = 10;
inline constexpr tExerciseID ex11RhythmDict = 11;
inline constexpr tExerciseID ex12IntvSing = 12;
inline constexpr tExerciseID ex13MeloRead = 13;
inline constexpr tExerciseID ex14MeloImit = 14;

inline constexpr int kExerciseIdCount = 15;
