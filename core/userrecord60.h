#pragma once

// The 1,652-byte user record of the version-6.0 store "Users.da6" and the
// accessors of its text fields. Records are only read (for the one-time
// conversion) or copied whole; the current program never fills one.

#include <array>
#include <cstdint>
#include <string>

inline constexpr int kV6UserRecordSize = 1652;
inline constexpr int kV6CrcOffset = 1648;   // CRC-32 of bytes 0..1647

namespace V6Record {
inline constexpr int kId = 0, kAccess = 2, kUserName = 4, kPassword = 36, kName = 68, kEmail = 116;
inline constexpr int kCloudAccount = 244, kCloudUsername = 372;
inline constexpr int kVoiceRange = 501, kRangeLow = 502, kRangeHigh = 503;
inline constexpr int kSetupPath = 504, kTeacherChosen = 760, kTeacherQueue = 888, kOwnChoice = 1016;
inline constexpr int kCourseMode = 1272, kCurrentKind = 1273, kSetupType = 1274, kFreeExercise = 1275;
inline constexpr int kStandardBlock = 1276, kJazzBlock = 1337, kTeacherBlock = 1398, kOwnBlock = 1459;
inline constexpr int kSyncLocal = 1528, kSyncServer = 1536, kCloudPassword = 1608, kOptions = 1646;
}  // namespace V6Record

using tV6UserRecord = std::array<std::uint8_t, kV6UserRecordSize>;

namespace DataAxs {

std::uint16_t V6GetUserId(const tV6UserRecord& record);
std::uint16_t V6GetOptions(const tV6UserRecord& record);
std::string V6GetUserName(const tV6UserRecord& record);
// First 31 characters, upper-cased, at most 31 bytes.
void V6SetUserName(tV6UserRecord& record, const std::string& name);
std::string V6GetNameField(const tV6UserRecord& record);
std::string V6GetFirstName(const tV6UserRecord& record);   // before the first "_"
std::string V6GetLastName(const tV6UserRecord& record);    // after the first "_"
std::string V6GetEmail(const tV6UserRecord& record);
std::string V6GetCloudAccount(const tV6UserRecord& record);
std::string V6GetCloudUsername(const tV6UserRecord& record);
// Paths with their macros expanded.
std::string V6GetSetupPath(const tV6UserRecord& record);
std::string V6GetTeacherChosenPath(const tV6UserRecord& record);
std::string V6GetTeacherQueuePath(const tV6UserRecord& record);
std::string V6GetOwnChoicePath(const tV6UserRecord& record);
// The stored check value equals the CRC-32 of bytes 0..1647.
bool V6RecordCrcOk(const tV6UserRecord& record);
void V6StoreCrc(tV6UserRecord& record);

std::string SplitBeforeUnderscore(const std::string& text);
std::string SplitAfterUnderscore(const std::string& text);

}  // namespace DataAxs
