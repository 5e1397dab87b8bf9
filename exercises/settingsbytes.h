#pragma once

// Offsets of the program settings record that the exercise engine reads
// (core/programsettings.h names the others).

#include <cstddef>

constexpr std::size_t kPsPlayerModeValue = 725;         // metronome clicks 0..3 when a setup leaves it to the user
constexpr std::size_t kPsStaffLayoutModes = 1007;       // + group 0..2 (tone, melody, progression exercises)
constexpr std::size_t kPsAlwaysProgramChange = 1151;
constexpr std::size_t kPsMetronomeAudible = 2202;
constexpr std::size_t kPsDefaultTempo = 2203;           // 16-bit
constexpr std::size_t kPsPlayWithMetronome = 2205;
constexpr std::size_t kPsRecordWithMetronome = 2206;
constexpr std::size_t kPsPlayLeadIn = 2207;
constexpr std::size_t kPsEvaluateNoteLength = 2209;
constexpr std::size_t kPsGradingScale = 2365;
