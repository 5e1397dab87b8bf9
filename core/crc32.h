#pragma once

// CRC-32 of IEEE 802.3 (as in zip and PNG): reflected polynomial 0xEDB88320,
// register preset 0xFFFFFFFF, final XOR 0xFFFFFFFF. It is the check value of
// every fixed-record data file. Any thread; no state.

#include <cstdint>
#include <string>

namespace Progress {

constexpr std::uint32_t kCRC32Polynomial = 0xEDB88320u;
constexpr std::uint32_t kCRC32Preset = 0xFFFFFFFFu;

// Runs the register over length bytes, without presetting or inverting it,
// so that a check can continue over a second range. Length 0 changes nothing.
void CRC32Update(const void* buffer, std::uint32_t& reg, std::uint64_t length);
// The standard CRC-32 of the bytes.
std::uint32_t CRC32Buffer(const void* buffer, std::uint64_t length);
// Runs the register over the whole file (when it is not empty), then inverts
// it; size := the file size. error := 1 when the file could not be read (the
// register and size are then left as they were), else 0.
void CRC32OfFileData(const std::string& path, std::uint32_t& reg, std::int64_t& size, int& error);
// value := the bitwise complement of the file's standard CRC-32, the form that
// exported results files store. True when the file was read; value 0 otherwise.
bool FileCRC32(const std::string& path, std::uint32_t& value);

}   // namespace Progress
