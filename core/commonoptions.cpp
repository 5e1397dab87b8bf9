/*
 * Loads and saves the single settings record and hands out new IDs from the counters in it. The
 * counters in the file take precedence over those in memory: taking an ID reads, advances and
 * rewrites the stored record, and a normal save first copies the stored counters into the caller's
 * record. Each operation opens the file itself and closes it again before returning.
 */
#include "core/commonoptions.h"

#include <vector>

#include "platform/langtexts.h"
#include "core/datafolder.h"
#include "core/dialoghelpers.h"
#include "core/osfiles.h"

// All zero until loaded. The functions below work on the record passed to them, not on this one.
tCommonSettingsRec CommonSettingsRec;

namespace {

constexpr int kTxtNextIdHeading = 5031;
constexpr int kTxtSaveHeading = 5040;
constexpr std::uint32_t kFirstUserId = 2;   // 1 is the key of the settings template

std::string TextOr(int number, std::string_view fallback)
{
    const std::string& text = LangText(number);
    return text.empty() ? std::string(fallback) : text;
}

// Reads the stored record; false when fewer than 272 bytes are there.
bool ReadStored(std::int32_t handle, tCommonSettingsRec& rec)
{
    // Reads from the current position, so the handle must be newly opened. On a short read rec
    // stays untouched.
    std::vector<std::uint8_t> bytes(kCommonSettingsSize);
    if (OSCommon::FileReadFork(handle, bytes.data(), static_cast<std::int32_t>(bytes.size()))
        != static_cast<std::int32_t>(kCommonSettingsSize))
        return false;
    tMemoryStream stream(std::move(bytes));
    return rec.Read(stream);
}

// The seek is needed because callers have usually just read the record; without it the new one
// would land behind the old, at offset 272.
bool WriteAtStart(std::int32_t handle, const tCommonSettingsRec& rec)
{
    tMemoryStream stream;
    (void)rec.Write(stream);
    return OSCommon::FileSeekFork(handle, 0, 0) == 0
        && OSCommon::FileWriteFork(handle, stream.Memory(), static_cast<std::int32_t>(stream.Size()))
               == static_cast<std::int32_t>(kCommonSettingsSize);
}

// The counter has 16 bits: 65535 is handed out and leaves 0 stored, and the next call then starts
// again at 1.
std::uint32_t TakeClassId(tCommonSettingsRec& stored)
{
    std::uint16_t id = stored.ClassIdCounter;
    if (id == 0)
        id = 1;   // a wrapped or damaged counter never hands out 0
    stored.ClassIdCounter = static_cast<std::uint16_t>(id + 1);
    return id;
}

// Starts at the counter and goes round the range once, from 0xFFFFFF back to 2. The loop limit
// exceeds the number of possible IDs by one, so each is tried before giving up with 0, and the
// stored counter is then unchanged.
std::uint32_t TakeUserId(tCommonSettingsRec& stored, const std::function<bool(std::uint32_t)>& inUse)
{
    std::uint32_t id = stored.UserIdCounter();
    for (std::uint32_t tried = 0; tried < kMaxUserId; ++tried) {
        if (id < kFirstUserId || id > kMaxUserId)
            id = kFirstUserId;
        if (!inUse || !inUse(id)) {
            // May store 0x1000000 after the highest ID; the range check above turns that into 2 on
            // the next call.
            stored.SetUserIdCounter(id + 1);
            return id;
        }
        ++id;
    }
    return 0;
}

}  // namespace

// The order of the calls is the file layout and must match Write. The chain stops at the first
// failed read, leaving the later fields as they were, so a false result can mean a half-filled
// record.
bool tCommonSettingsRec::Read(tStream& s)
{
    using namespace OSCommon;
    return ReadByteChecked(s, AuthenticationKind) && ReadByteChecked(s, AllowNewUsers)
        && ReadWordChecked(s, UserIdCounterHigh) && ReadByteChecked(s, Flag4) && ReadByteChecked(s, Flag5)
        && ReadWordChecked(s, Options) && ReadWordChecked(s, ClassIdCounter)
        && ReadWordChecked(s, UserIdCounterLow) && ReadWordChecked(s, Word12) && ReadByteChecked(s, Byte14)
        && ReadByteChecked(s, Byte15) && s.ReadExact(DefaultCloudAccount.data(), DefaultCloudAccount.size());
}

int tCommonSettingsRec::Write(tStream& s) const
{
    using namespace OSCommon;
    int n = WriteByteValue(s, AuthenticationKind);
    n += WriteByteValue(s, AllowNewUsers);
    // The user counter is split: the high half lies at offset 2, the low half at offset 10. A
    // counter of 0x012345 is stored as 0x0001 and 0x2345.
    n += WriteWordValue(s, UserIdCounterHigh);
    n += WriteByteValue(s, Flag4);
    n += WriteByteValue(s, Flag5);
    n += WriteWordValue(s, Options);
    n += WriteWordValue(s, ClassIdCounter);
    n += WriteWordValue(s, UserIdCounterLow);
    n += WriteWordValue(s, Word12);
    n += WriteByteValue(s, Byte14);
    n += WriteByteValue(s, Byte15);
    n += static_cast<int>(s.Write(DefaultCloudAccount.data(), DefaultCloudAccount.size()));
    return n;
}

namespace DataAxs {

std::string CommonSettingsPath() { return Folders().SharedDataDir + "Data/Common.da6"; }

void SetCommonDefaults(tCommonSettingsRec& rec)
{
    rec = tCommonSettingsRec{};
    rec.AuthenticationKind = 1;
    rec.AllowNewUsers = 1;
    rec.Flag4 = 1;
    rec.Flag5 = 1;
    // Sets bits 7 to 13, so the three named options, bits 1 to 3, start switched off.
    rec.Options = 0x3F80;
    rec.ClassIdCounter = 1;
    rec.SetUserIdCounter(kFirstUserId);
    rec.Byte15 = 1;
}

bool LoadCommonSettings(tCommonSettingsRec& rec)
{
    const std::int32_t handle = OpenFileReadOnly(CommonSettingsPath());
    if (handle <= 0) {
        DialogHelpers::ShowInfoMessage("Error: could not open Common.dat", "Cantorix will not work correct");
        return false;
    }
    // Read into a local record, so rec changes only after a complete read or when the defaults
    // replace it.
    tCommonSettingsRec stored;
    const bool complete = ReadStored(handle, stored);
    // Closed before the defaults are saved, since SaveCommonSettings opens the same file again.
    OSCommon::FileCloseFork(handle);
    if (complete) {
        rec = stored;
        return true;
    }
    SetCommonDefaults(rec);
    (void)SaveCommonSettings(rec, true);   // a failure was shown by the open
    // False although rec is now usable with the defaults; after a failed open, by contrast, rec
    // keeps its old content.
    return false;
}

bool SaveCommonSettings(tCommonSettingsRec& rec, bool overwriteCounters)
{
    const std::int32_t handle = OpenFileReadWrite(CommonSettingsPath(), TextOr(kTxtSaveHeading, "Common.da6"));
    if (handle <= 0)
        return false;
    tCommonSettingsRec stored;
    // With 40 in memory and 43 in the file, 43 is kept; writing 40 would offer the IDs 40 to 42 a
    // second time. If the stored record is too short, the counters in memory are written.
    if (ReadStored(handle, stored) && !overwriteCounters) {
        // Another program on the same data folder may have handed out IDs meanwhile.
        rec.ClassIdCounter = stored.ClassIdCounter;
        rec.SetUserIdCounter(stored.UserIdCounter());
    }
    const bool written = WriteAtStart(handle, rec);
    OSCommon::FileCloseFork(handle);
    return written;
}

// Bits count from 0, so bit 3 tests the value 8. A bit outside 0 to 15 reads as off, and setting
// one does nothing.
bool HasCommonOption(const tCommonSettingsRec& rec, int bit)
{
    return bit >= 0 && bit < 16 && (rec.Options >> bit & 1) != 0;
}

void SetCommonOption(tCommonSettingsRec& rec, int bit, bool on)
{
    if (bit < 0 || bit >= 16)
        return;
    const auto mask = static_cast<std::uint16_t>(1u << bit);
    rec.Options = static_cast<std::uint16_t>(on ? rec.Options | mask : rec.Options & ~mask);
}

std::string GetDefaultCloudAccount(const tCommonSettingsRec& rec)
{
    return OSCommon::CharArrayToString(rec.DefaultCloudAccount.data(), 254);
}

void SetDefaultCloudAccount(tCommonSettingsRec& rec, std::string_view account)
{
    // Removes the rest of a longer earlier account, which would otherwise stay in the record and
    // go to the file.
    rec.DefaultCloudAccount.fill(0);
    (void)OSCommon::StringToCharArray(account, rec.DefaultCloudAccount.data(), 254);
}

std::uint32_t NextCommonId(const tCommonSettingsRec& rec, int kind, const std::function<bool(std::uint32_t)>& inUse)
{
    const std::int32_t handle = OpenFileReadWrite(CommonSettingsPath(), TextOr(kTxtNextIdHeading, "Common.da6"));
    if (handle <= 0)
        return 0;
    tCommonSettingsRec stored;
    // When the file holds no complete record, the caller's record stands in, and it is written
    // whole along with the advanced counter.
    if (!ReadStored(handle, stored))
        stored = rec;
    const std::uint32_t id = kind == kCommonIdClass ? TakeClassId(stored) : TakeUserId(stored, inUse);
    // Without a free ID nothing is written. If the write fails, the ID is withheld too, because
    // the file may still hold the old counter and would offer the same number again.
    const bool written = id != 0 && WriteAtStart(handle, stored);
    OSCommon::FileCloseFork(handle);
    return written ? id : 0;
}

}  // namespace DataAxs
