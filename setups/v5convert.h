#pragma once

// Version-5 exercise setups and custom tone definitions turned into the
// version-6 structures, and the chord-symbol tone items converted between
// the version-5 chord-type numbers and the version-6 chord qualities.

#include <array>
#include <cstdint>

#include "music/notes.h"

class tStream;
class tExSetupBase;
class tExerciseSetupV6;
class tToneDataV6;

constexpr int kV5SetupFileSize = 1579;
constexpr int kV5ChordSetupSize = 166;
constexpr int kV5RhythmSetupSize = 83;
constexpr int kV5MelodySetupSize = 69;
constexpr int kV5ToneRecordSize = 54360;

namespace LegacyImport {

// With translate: byte 3 := the quality of the version-5 number in byte 2,
// byte 2 := 0; without: byte 3 := 0.
tToneItem ConvertToneItem(bool translate, tToneItem item);
tToneItem ConvertToneItemBack(bool translate, tToneItem item);
// The first count items converted (count clamped to 12), the rest zero.
tChordItem ConvertToneItems(const std::array<tToneItem, kMaxChordTones>& source, int count, bool translate);
// Fills the custom definitions from a version-5 tone record of
// kV5ToneRecordSize bytes.
void ConvertV5ToneTables(const std::uint8_t* record, tToneDataV6& data, bool namesAreUTF8);
// Reads exactly kV5SetupFileSize bytes; fewer: false and nothing changed.
[[nodiscard]] bool ReadV5SetupRecord(tStream& stream, tExerciseSetupV6& setup);
void ConvertV5SetupRecord(const std::uint8_t* record, tExerciseSetupV6& setup);
// toneRecord may be nullptr (its custom scales then count as absent).
// usesCustomItems: exercises 1, 7, 8, 10 select a version-5 custom item.
void ConvertV5ExerciseSetup(const std::uint8_t* subRecord, tExSetupBase& setup, const std::uint8_t* toneRecord,
                            bool& usesCustomItems);

}  // namespace LegacyImport
