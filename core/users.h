#pragma once

// The in-memory user: the local profile (tBaseUser), its online-service
// account (tCloudUser) and the complete user the store keeps (tUserInfo),
// with the classes a user belongs to, per-user staff zoom and voice ranges.
// The profile document is in userprofile.cpp, the older record in
// userrecord60.cpp. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "core/coursestates.h"
#include "core/exsetupbridge.h"
#include "core/passwords.h"
#include "core/resultsummary.h"

class tStream;

// The program's own build number: the first "last notified update".
inline constexpr std::int32_t kProgramBuild = 656;

// Classes a user belongs to, in insertion order, without duplicates.
class tEnrolledClasses {
public:
    void Clear();
    int Count() const { return static_cast<int>(m_ids.size()); }
    std::int32_t Item(int index) const { return m_ids[index]; }
    void Add(std::int32_t id);
    int IndexOf(std::int32_t id) const;
    bool Contains(std::int32_t id) const { return IndexOf(id) >= 0; }
    // Removes every occurrence; the last element fills each gap.
    bool Remove(std::int32_t id);
    // Count and ids; false when the stream ended early (list then empty).
    bool LoadFromStream(tStream& stream);
    int SaveToStream(tStream& stream);
    std::vector<std::int32_t> GetClassIDs() const;   // ids > 0

    bool Modified = false;

private:
    std::vector<std::int32_t> m_ids;
};

// Staff zoom in percent per view slot; 0 means the slot's default.
class tUserProgramSettings {
public:
    std::int32_t GetValue(std::uint8_t slot) const;
    void SetValue(std::uint8_t slot, std::int32_t value);
    std::string GetAsText() const;
    void SetAsText(std::string_view text);

private:
    std::vector<std::int32_t> m_values;
};

enum tUserOption : std::uint8_t {
    uoXXXAllowExerciseSetup = 0,
    uoXXXAllowTutorChange = 1,
    uoAllowEditChords = 2,
    uoXXXAllowPrivateSettings = 3,
    uoAllowDeleteTutorResults = 4,
    uoEnableCloudSync = 5,
    uoCloudAccountApproved = 6,
    uoCloudSetupShown = 7,
    uoNotUsed02 = 8,
    uoNotUsed03 = 9,
    uoNotUsed04 = 10,
    uoAutoCheckForUpdates = 11,
    uoNotUsed12 = 12,
    uoNotUsed13 = 13,
    uoNotUsed14 = 14,
};
inline constexpr int kUserOptionCount = 15;
extern const char* const kUserOptionNames[kUserOptionCount];

inline constexpr int kVoiceRangeKindCount = 16;
inline constexpr std::uint8_t kVoiceRangeCustom = 3;
inline constexpr std::uint8_t kVoiceRangeUser = 4;
extern const char* const kVoiceRangeNames[kVoiceRangeKindCount];   // profile identifiers
// Built-in placeholders of the interface texts naming the kinds.
extern const char* const kVoiceRangePlaceholders[kVoiceRangeKindCount];
extern const std::uint8_t kVoiceRangeDisplayOrder[kVoiceRangeKindCount];

namespace DataAxs {

// Names of the kinds as the interface shows them: the placeholders until
// the language file replaces them.
std::array<std::string, kVoiceRangeKindCount>& VoiceRangeTexts();
// Low + 256 * high. Kind 4 follows the current user; kind 3 and unknown
// kinds give 0 (callers use the custom pair instead).
std::uint16_t RangeKindNotes(std::uint8_t kind);
// (name, kind) in display order; userKindsOnly: kinds 3 and 5..15.
void FillVoiceRangeList(std::vector<std::pair<std::string, int>>& list, bool userKindsOnly);

}  // namespace DataAxs

class tBaseUser {
public:
    tBaseUser();
    virtual ~tBaseUser();

    std::string GetFullName() const;
    std::string GetLastFirstName() const;
    void SetFullName(std::string_view text);
    void SetFirstName(const std::string& text);
    void SetLastName(const std::string& text);
    void SetUserName(std::string_view text);   // upper-cased
    void SetAccess(std::uint8_t value);
    bool HasOption(tUserOption option) const { return (userOptions >> option) & 1; }
    void SetOption(tUserOption option, bool on);

    // The local password is held as a salted hash only.
    void SetPassword(std::string_view text);
    bool CheckPassword(std::string_view text) const;
    bool HasPassword() const { return !password.empty(); }

    std::uint8_t GetVoiceRangeKind() const;
    void SetVoiceRangeKind(std::uint8_t kind);

    // Makes the exercise setup (linked to the song database) when there is
    // none and loads the pending setup text into it, which then empties.
    // Without an installed maker the text stays pending.
    void EnsureExerciseSetup(ISongDatabase* database);

    // Course-state upkeep at start-up and after a cloud synchronisation.
    void CheckCourseStates(bool checkFiles);
    // Offers the assigned course of a teacher-chosen or class state.
    void ConfirmAssignedCourseChange(tCXCourseState& state);

    std::int32_t userID = -1;
    std::uint8_t access = 1;
    std::string username;
    std::string password;   // Passwords::HashPassword form; empty: none
    std::string firstname;
    std::string lastname;
    std::string email;
    tCXCurrentMode CurrentMode;
    std::uint16_t userOptions = 0x0814;
    std::uint8_t voiceRange = kVoiceRangeCustom;
    std::int8_t customRangeLow = 60;
    std::int8_t customRangeHigh = 74;
    tEnrolledClasses LocalClasses;
    tUserProgramSettings staffzoom;
    // The user's current exercise setup; made on first use.
    std::unique_ptr<IUserExerciseSetup> ExerciseSetup;
    // The exercise setup in Base64 as read while ExerciseSetup does not exist.
    std::string customExSetupData;
    std::int32_t lastNotifiedUpdateBuild = kProgramBuild;
    bool Modified = false;
};

class tCloudUser : public tBaseUser {
public:
    std::uint8_t GetEffectiveAccess() const;
    std::int64_t GetSyncStamp() const;
    void SetCloudAccess(std::uint8_t value);
    void SetCloudAccount(std::string_view text);    // lower-cased
    void SetCloudUsername(std::string_view text);   // lower-cased
    std::string GetCloudPassword() const;
    void SetCloudPassword(std::string_view text);

    std::string cloudAccount;
    std::string cloudUsername;
    tScrambledField cloudPassword{};
    double cloudLastSyncLocaltime = -1.0;
    std::int64_t cloudLastSyncServertime = -1;
    std::int64_t cloudLastTeacherSyncServertime = 0;
    tEnrolledClasses CloudClasses;
    std::int64_t cloudProfileLastModified = -1;
    std::uint8_t cloudaccess = 0;
    bool ListSynced = false;
};

// Section bits of the profile document.
inline constexpr std::uint8_t kSectionEmail = 1;
inline constexpr std::uint8_t kSectionTimestamp = 2;
inline constexpr std::uint8_t kSectionClasses = 4;
inline constexpr std::uint8_t kSectionClassData = 8;
inline constexpr std::uint8_t kSectionTeacherData = 16;
inline constexpr std::uint8_t kSectionUserData = 32;
inline constexpr std::uint8_t kSectionsAll = 0x3F;

class tUserInfo : public tCloudUser {
public:
    explicit tUserInfo(std::int32_t id = -1) { userID = id; }
    static std::unique_ptr<tUserInfo> CreateWithDetails(bool detailsLoaded);

    bool IsModified() const { return Modified || LocalClasses.Modified || CloudClasses.Modified; }
    int WriteIndexData(tStream& stream);
    bool ReadIndexData(tStream& stream);

    // Through the program-wide user store.
    bool LoadDetails();
    bool Save();
    bool WriteUserFile(const std::string& path);

    void SetExtraPref(const std::string& name, const std::string& value);
    static bool IsValidNameText(std::string_view text);
    // nullptr only when the entry could not be extracted; a profile that
    // does not parse still gives the user (ID -1, fields read so far) with
    // *parsed false, so that the caller can report the damaged profile.
    static std::unique_ptr<tUserInfo> LoadFromExportArchive(const std::string& archive, const std::string& entry,
                                                            bool* parsed = nullptr);

    // ---- profile document (userprofile.cpp) ----
    // compact: compressed and enciphered; cloudForm: the service's vocabulary.
    bool WriteXml(std::uint8_t sections, bool allowOverride, bool compact, tStream& stream, bool cloudForm);
    void WriteXmlFields(pugi::xml_node node, std::uint8_t sections, bool cloudForm);
    // Reads a document from the stream's start; false on a malformed or
    // foreign document (fields read so far stay).
    bool ReadXml(bool several, tStream& stream, bool compactAllowed);
    void ReadXmlFields(pugi::xml_node node, bool fromCloud);
    // Returns whether the element marks an inactive user.
    static bool ReadXmlSyncInfo(pugi::xml_node node, std::string& userName, std::int64_t& stamp);
    void AssignFromUser(tUserInfo& other);

    // ---- older record (userrecord60.cpp) ----
    void AssignFromV6Record(const std::uint8_t* record);

    bool DetailsLoaded = false;
    std::uint8_t ProfileKind = 0;   // 0 not set, 1 local, 2 cloud; not stored
    std::vector<std::string> ExtraPrefNames;
    std::vector<std::string> ExtraPrefValues;
    // Training figures for the teacher views; not stored. Its Loaded is the
    // summary-loaded flag that a reload of the user list clears.
    tResultSummary ResultSummary;

    // ---- rights check and online password (userrights.cpp) ----
    // A teacher's or an administrator's level (access or cloud access 2 or
    // 3) holds only with a check value this system account can confirm
    // (AccountStore): any account may write the shared profile. Blank-
    // separated "<key id>:<HMAC>" values, one per confirming account.
    std::string rightsCheck;
    static bool IsRaisedLevel(std::uint8_t level) { return level == 2 || level == 3; }
    // The values the check value covers, as one text.
    std::string RightsData(std::uint8_t level, std::uint8_t cloudLevel) const;
    // Notes the levels and check value just read from the profile.
    void NoteReadRights();
    bool RightsConfirmed() const { return m_rightsConfirmed; }
    bool RightsLowered() const { return m_rightsLowered; }
    // At login: levels this account cannot confirm are confirmed when the
    // administrator right is granted (polkit), else lowered to a student's
    // for the session while the profile keeps what it holds.
    enum class tRightsAtLogin { Kept, ConfirmedNow, Lowered };
    tRightsAtLogin ConfirmRightsAtLogin();
    // Language text of the lowered login.
    static constexpr int kTxtRightsLowered = 9141;
    // The levels and check value a write stores.
    void RightsToWrite(std::uint8_t& level, std::uint8_t& cloudLevel, std::string& check) const;
    // An online password read from the profile itself (older versions kept it
    // there): it stays in the profile until the user logs in on an account,
    // which then keeps it (MoveCloudPasswordToAccount).
    bool CloudPasswordInProfile() const { return m_cloudPasswordInProfile; }
    // True when the profile must be written again without it.
    bool MoveCloudPasswordToAccount();
    // Reads the password this account keeps for the profile, unless the
    // profile still carries one; keeps a changed one after a write.
    void LoadCloudPasswordFromAccount();
    void KeepCloudPasswordInAccount();

private:
    void ReadXmlPref(pugi::xml_node pref, bool fromCloud);
    void ReadXmlClasses(pugi::xml_node node);
    void ReadXmlClassStates(pugi::xml_node node, bool fromCloud);
    void ReadXmlOptions(pugi::xml_node node);
    void WriteXmlCourseStates(pugi::xml_node node, bool cloudForm);

    bool m_writeCloudPassword = false;   // only while writing the compact form
    bool m_cloudPasswordInProfile = false;
    // The rights as read: a save keeps them as they are unless this
    // account confirmed them or this program changed them.
    std::uint8_t m_readAccess = 1;
    std::uint8_t m_readCloudAccess = 0;
    std::string m_readRightsData;
    bool m_rightsConfirmed = false;
    bool m_rightsLowered = false;
    std::uint8_t m_claimedAccess = 0;
    std::uint8_t m_claimedCloudAccess = 0;
    std::uint8_t m_loweredAccess = 0;
    std::uint8_t m_loweredCloudAccess = 0;
};
