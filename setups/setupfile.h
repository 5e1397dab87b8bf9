#pragma once

// The exercise-setup file ".tal" and its stream: a 16-byte header
// ("Cantorix 6.1"; "Cantorix 6.0" is read too, "Cantorix 5.0" goes to the
// version-5 converter) followed by the fourteen setups' stream forms. The
// operations themselves are members of tExerciseSetupV6 (exsetups.h).

#include <array>
#include <cstdint>

constexpr int kSetupFileHeaderSize = 16;
using tSetupFileHeader = std::array<std::uint8_t, kSetupFileHeaderSize>;

// Interface texts of the file messages.
constexpr int kTxtSetupErrorTitle = 5005;
constexpr int kTxtSetupFileMissing = 5010;
constexpr int kTxtSetupLoadTitle = 5007;
constexpr int kTxtSetupLoadFailed = 5015;

// Length byte, the twelve characters, three zero bytes.
const tSetupFileHeader& SetupFileHeaderV61();
const tSetupFileHeader& SetupFileHeaderV60();
const tSetupFileHeader& SetupFileHeaderV50();
