#pragma once

// The installation-wide options of "Common.da6": how users log in, whether
// the login screen may create users, the default cloud account, proxy and
// server choices, and the counters from which every new user and class ID is
// taken. The file is this one 272-byte record. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/streams.h"

constexpr std::size_t kCommonSettingsSize = 272;

// Option bits of the word at offset 6.
constexpr int kCommonOptionSongsImported = 1;
constexpr int kCommonOptionSystemProxy = 2;
constexpr int kCommonOptionAlternativeCloud = 3;

// Kinds of NextCommonId.
constexpr int kCommonIdClass = 1;
constexpr int kCommonIdUser = 2;

// The highest user ID: IDs are stored in 24 bits elsewhere.
constexpr std::uint32_t kMaxUserId = 0xFFFFFF;

struct tCommonSettingsRec {
    std::uint8_t AuthenticationKind = 0;   // 0 login screen, 1 system user name, 2 cloud login
    std::uint8_t AllowNewUsers = 0;
    std::uint16_t UserIdCounterHigh = 0;   // bits 16-31 of the user-ID counter
    std::uint8_t Flag4 = 0;
    std::uint8_t Flag5 = 0;
    std::uint16_t Options = 0;
    std::uint16_t ClassIdCounter = 0;      // next class ID
    std::uint16_t UserIdCounterLow = 0;    // bits 0-15 of the next user ID
    std::uint16_t Word12 = 0;
    std::uint8_t Byte14 = 0;
    std::uint8_t Byte15 = 0;
    std::array<std::uint8_t, 256> DefaultCloudAccount{};   // UTF-8, zero-terminated

    std::uint32_t UserIdCounter() const { return UserIdCounterLow | static_cast<std::uint32_t>(UserIdCounterHigh) << 16; }
    void SetUserIdCounter(std::uint32_t next)
    {
        UserIdCounterLow = static_cast<std::uint16_t>(next & 0xFFFF);
        UserIdCounterHigh = static_cast<std::uint16_t>(next >> 16);
    }

    // Field by field, little-endian; Read is true when all 272 bytes came.
    bool Read(tStream& stream);
    int Write(tStream& stream) const;
    bool operator==(const tCommonSettingsRec&) const = default;
};

// The program-wide record, loaded at start-up.
extern tCommonSettingsRec CommonSettingsRec;

namespace DataAxs {

// "Common.da6" in the data folder's "Data/".
std::string CommonSettingsPath();

// True when the stored record was read. A missing or short file is replaced
// by the defaults (false); a file that cannot be opened is reported (false).
bool LoadCommonSettings(tCommonSettingsRec& rec);
// Writes the record; unless overwriteCounters, the counters stored in the
// file win over those in memory. True when all 272 bytes were written.
bool SaveCommonSettings(tCommonSettingsRec& rec, bool overwriteCounters);
void SetCommonDefaults(tCommonSettingsRec& rec);
bool HasCommonOption(const tCommonSettingsRec& rec, int bit);
void SetCommonOption(tCommonSettingsRec& rec, int bit, bool on);
std::string GetDefaultCloudAccount(const tCommonSettingsRec& rec);
void SetDefaultCloudAccount(tCommonSettingsRec& rec, std::string_view account);

// Takes the next ID from the file and advances its counter there (the
// record in memory is not changed). kind 1: a class ID (1..65535); any other
// kind: a user ID (2..0xFFFFFF), skipping IDs for which inUse answers true.
// 0 only on failure (file not opened, no free ID left); callers report it.
std::uint32_t NextCommonId(const tCommonSettingsRec& rec, int kind,
                           const std::function<bool(std::uint32_t)>& inUse = {});

}  // namespace DataAxs
