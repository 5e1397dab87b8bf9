/*
 * Reads the fixed-layout binary user record and turns it into a current profile. The getters each
 * pick one field at its V6Record offset, and tUserInfo::AssignFromV6Record combines them to fill
 * the user and rebuild the course states. Numbers are put together byte by byte, lowest first, so
 * the result does not depend on the machine's byte order. Checking the CRC is a separate call that
 * AssignFromV6Record does not make.
 */
#include "core/userrecord60.h"

#include <cstring>

#include "core/crc32.h"
#include "core/datafolder.h"
#include "core/streams.h"
#include "core/textconv.h"
#include "core/usercase.h"
#include "core/users.h"

namespace {

// size is the full width of the field in the record; the conversion is given one less, 31 for the
// 32-byte user name.
std::string Field(const tV6UserRecord& record, int offset, int size)
{
    return OSCommon::CharArrayToString(&record[offset], size - 1);
}

// The bytes 78 56 34 12 give 0x12345678. The top byte is widened before the shift to keep it out
// of the sign bit of an int.
std::uint32_t U32(const tV6UserRecord& r, int at)
{
    return r[at] | r[at + 1] << 8 | r[at + 2] << 16 | static_cast<std::uint32_t>(r[at + 3]) << 24;
}

}  // namespace

namespace DataAxs {

std::uint16_t V6GetUserId(const tV6UserRecord& r) { return static_cast<std::uint16_t>(r[0] | r[1] << 8); }
std::uint16_t V6GetOptions(const tV6UserRecord& r)
{
    return static_cast<std::uint16_t>(r[V6Record::kOptions] | r[V6Record::kOptions + 1] << 8);
}
std::string V6GetUserName(const tV6UserRecord& r) { return Field(r, V6Record::kUserName, 32); }

// The limit of 31 is applied before and after upper-casing, since a change of case can alter the
// byte length of UTF-8 text. The stored CRC is not updated here; V6StoreCrc has to run after
// changes to the bytes it covers.
void V6SetUserName(tV6UserRecord& r, const std::string& name)
{
    const std::string upper = UserCase::Upper(OSCommon::CopyUTF8Chars(name, 1, 31));
    // Clears the whole field first, so a shorter name leaves no remains of a longer one behind it.
    std::memset(&r[V6Record::kUserName], 0, 32);
    OSCommon::StringToCharArray(OSCommon::TruncateUTF8(upper, 31), &r[V6Record::kUserName], 30);
}

// First and last name share this one field, parted by an underscore.
std::string V6GetNameField(const tV6UserRecord& r) { return Field(r, V6Record::kName, 48); }
std::string V6GetFirstName(const tV6UserRecord& r) { return SplitBeforeUnderscore(V6GetNameField(r)); }
std::string V6GetLastName(const tV6UserRecord& r) { return SplitAfterUnderscore(V6GetNameField(r)); }
std::string V6GetEmail(const tV6UserRecord& r) { return Field(r, V6Record::kEmail, 128); }
std::string V6GetCloudAccount(const tV6UserRecord& r) { return Field(r, V6Record::kCloudAccount, 128); }
std::string V6GetCloudUsername(const tV6UserRecord& r) { return Field(r, V6Record::kCloudUsername, 128); }
std::string V6GetSetupPath(const tV6UserRecord& r) { return ExpandPathMacros(Field(r, V6Record::kSetupPath, 256)); }
std::string V6GetTeacherChosenPath(const tV6UserRecord& r)
{
    return ExpandPathMacros(Field(r, V6Record::kTeacherChosen, 128));
}
std::string V6GetTeacherQueuePath(const tV6UserRecord& r)
{
    return ExpandPathMacros(Field(r, V6Record::kTeacherQueue, 128));
}
std::string V6GetOwnChoicePath(const tV6UserRecord& r) { return ExpandPathMacros(Field(r, V6Record::kOwnChoice, 256)); }

bool V6RecordCrcOk(const tV6UserRecord& r)
{
    return Progress::CRC32Buffer(r.data(), kV6CrcOffset) == U32(r, kV6CrcOffset);
}

// Covers the bytes in front of kV6CrcOffset and stores the sum lowest byte first, the order in
// which V6RecordCrcOk reads it back.
void V6StoreCrc(tV6UserRecord& r)
{
    const std::uint32_t crc = Progress::CRC32Buffer(r.data(), kV6CrcOffset);
    for (int i = 0; i < 4; ++i)
        r[kV6CrcOffset + i] = static_cast<std::uint8_t>(crc >> (8 * i));
}

// The first underscore is the cut: "A_B_C" gives "A" here and "B_C" from SplitAfterUnderscore.
// Without one, the whole text counts as the first part and the second is empty.
std::string SplitBeforeUnderscore(const std::string& text)
{
    return text.substr(0, text.find('_'));
}

std::string SplitAfterUnderscore(const std::string& text)
{
    const auto cut = text.find('_');
    return cut == std::string::npos ? std::string() : text.substr(cut + 1);
}

}  // namespace DataAxs

// data must point to a complete record, as its full size is copied without a check. Existing
// course states are thrown away, not merged as when reading XML.
void tUserInfo::AssignFromV6Record(const std::uint8_t* data)
{
    using namespace V6Record;
    tV6UserRecord r;
    std::memcpy(r.data(), data, r.size());
    userID = DataAxs::V6GetUserId(r);
    access = r[kAccess];
    username = DataAxs::V6GetUserName(r);
    // The old record held a scrambled password: keep only its hash.
    tScrambledField old;
    std::memcpy(old.data(), &r[kPassword], old.size());
    password = Passwords::HashPassword(DataAxs::UnscrambleShortString(old));
    firstname = DataAxs::V6GetFirstName(r);
    lastname = DataAxs::V6GetLastName(r);
    email = DataAxs::V6GetEmail(r);
    cloudAccount = DataAxs::V6GetCloudAccount(r);
    cloudUsername = DataAxs::V6GetCloudUsername(r);
    voiceRange = r[kVoiceRange];
    customRangeLow = static_cast<std::int8_t>(r[kRangeLow]);
    customRangeHigh = static_cast<std::int8_t>(r[kRangeHigh]);
    // The eight bytes are the bit pattern of a double, gathered from the highest down and then
    // copied over unconverted: 00 00 00 00 00 00 F0 3F becomes 1.0.
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | r[kSyncLocal + i];
    std::memcpy(&cloudLastSyncLocaltime, &bits, sizeof bits);
    bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | r[kSyncServer + i];
    cloudLastSyncServertime = static_cast<std::int64_t>(bits);
    std::memcpy(cloudPassword.data(), &r[kCloudPassword], cloudPassword.size());
    userOptions = DataAxs::V6GetOptions(r);

    std::uint8_t kind = r[kCurrentKind];
    tCXCurrentMode& mode = CurrentMode;
    mode.Clear();
    // Standard and jazz states are made for each record, so falling back to kind 0 below always
    // has a state to select.
    for (const auto& [k, block] : {std::pair{0, kStandardBlock}, std::pair{1, kJazzBlock}}) {
        auto state = tCXCourseState::CreateByKind(static_cast<std::uint8_t>(k), -1);
        state->AssignFromV6Record(&r[block]);
        mode.AddState(std::move(state));
    }
    // An empty path means there is no teacher's choice, so its block is not read. If the record
    // had it selected, the selection falls back to standard; the own choice is treated alike with
    // kind 3.
    const std::string chosen = DataAxs::V6GetTeacherChosenPath(r);
    if (!chosen.empty()) {
        auto state = tCXCourseState::CreateByKind(2, -1);
        state->SetCourseFile(chosen);
        state->AssignFromV6Record(&r[kTeacherBlock]);
        mode.AddState(std::move(state));
    } else if (kind == 2) {
        kind = 0;
    }
    const std::string own = DataAxs::V6GetOwnChoicePath(r);
    if (!own.empty()) {
        auto state = tCXCourseState::CreateByKind(3, -1);
        state->SetCourseFile(own);
        state->AssignFromV6Record(&r[kOwnBlock]);
        mode.AddState(std::move(state));
    } else if (kind == 3) {
        kind = 0;
    }
    // The selection has to wait until all states are in the list.
    mode.SelectState(kind, -1);
    mode.TeacherQueuePath = DataAxs::V6GetTeacherQueuePath(r);
    mode.SetupPath = DataAxs::V6GetSetupPath(r);
    // A nonzero course mode byte overrides the stored setup type; otherwise that type is used,
    // with 0 in place of a value above ceCourse.
    mode.SetupType = r[kCourseMode] != 0 ? ceCourse : static_cast<tExSetupType>(r[kSetupType] <= ceCourse ? r[kSetupType] : 0);
    mode.FreeExercise = r[kFreeExercise];
    DetailsLoaded = true;   // the record is the whole profile
}
