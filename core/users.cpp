/*
 * Keeps a user consistent in memory: classes, staff zoom, voice range, names, course states and
 * online account. A user arrives either through ReadIndexData, which takes the short index record
 * and leaves the rest to LoadDetails, or through LoadFromExportArchive, which parses a profile out
 * of a zip. Save and WriteUserFile refuse a user whose DetailsLoaded is not set. The name, level
 * and account setters raise Modified on a real change; WriteIndexData clears it together with the
 * flags of both class lists. Voice ranges meet in RangeKindNotes, which asks the store's current
 * user about kind 4.
 */
#include "core/users.h"

#include <algorithm>
#include <charconv>
#include <exception>

#include <unistd.h>

#include "core/classes.h"
#include "core/datafolder.h"
#include "core/dialoghelpers.h"
#include "core/streams.h"
#include "core/textconv.h"
#include "core/usercase.h"
#include "core/userstore.h"
#include "core/ziputils.h"
#include "platform/format.h"
#include "platform/langtexts.h"

// The index is the bit number in userOptions, so the order must follow tUserOption. The default
// 0x0814 has bits 2, 4 and 11 set: uoAllowEditChords, uoAllowDeleteTutorResults and
// uoAutoCheckForUpdates.
const char* const kUserOptionNames[kUserOptionCount] = {
    "uoXXXAllowExerciseSetup", "uoXXXAllowTutorChange", "uoAllowEditChords",   "uoXXXAllowPrivateSettings",
    "uoAllowDeleteTutorResults", "uoEnableCloudSync",   "uoCloudAccountApproved", "uoCloudSetupShown",
    "uoNotUsed02",             "uoNotUsed03",           "uoNotUsed04",         "uoAutoCheckForUpdates",
    "uoNotUsed12",             "uoNotUsed13",           "uoNotUsed14"};

// Kinds 13 to 15 have no identifier because SetVoiceRangeKind stores them as "Custom" with their
// pair of notes.
const char* const kVoiceRangeNames[kVoiceRangeKindCount] = {
    "1octave", "2octaves",     "3octaves",   "Custom",       "User",     "Soprano", "Alto",    "Tenor",
    "Bass",    "MezzoSoprano", "ContraAlto", "CounterTenor", "Baritone", "INVALID", "INVALID", "INVALID"};

const char* const kVoiceRangePlaceholders[kVoiceRangeKindCount] = {
    "x1 octave", "x2 octaves",    "x3 octaves",   "xCustom range",  "xUser voice", "xSoprano",
    "xAlto",     "xTenor",        "xBass",        "xMezzoSoprano",  "xContraAlto", "xCounterTenor",
    "xBaritone", "xPiano",        "xGuitar",      "xBass 4-stringed"};

// Holds every kind from 0 to 15 once; a kind left out here would vanish from the lists of
// FillVoiceRangeList.
const std::uint8_t kVoiceRangeDisplayOrder[kVoiceRangeKindCount] = {0, 1, 2,  3,  4, 5,  9,  6,
                                                                    10, 11, 7, 12, 8, 13, 14, 15};

namespace {

// Both ends belong to the range: kind 0 runs from 55 to 66, which is 12 notes.
struct tRangePair {
    std::uint8_t low, high;
};
// Indexed by kind. Kinds 3 and 4 are zero because their notes come from the user, not from this
// table.
constexpr tRangePair kRangePairs[kVoiceRangeKindCount] = {
    {55, 66}, {50, 73}, {48, 83}, {0, 0},  {0, 0},  {60, 79}, {53, 72},  {48, 67},
    {41, 60}, {57, 76}, {53, 72}, {53, 72}, {43, 62}, {24, 108}, {52, 88}, {40, 67}};

// The high note goes into the upper byte: 55 and 66 give 55 + 256 * 66 = 16951.
std::uint16_t Pack(std::uint8_t low, std::uint8_t high)
{
    return static_cast<std::uint16_t>(low + 256 * high);
}

// A path without a file name is never usable. Without checkFiles the name alone decides and the
// disk is not touched.
bool Usable(const std::string& path, bool checkFiles)
{
    if (CourseStates::FileNamePart(path).empty())
        return false;
    // F_OK asks only whether the file exists, not whether it can be read. Macros must be expanded
    // first, as the system does not know them.
    return !checkFiles || access(DataAxs::ExpandPathMacros(path).c_str(), F_OK) == 0;
}

}  // namespace

// ---- tEnrolledClasses ----

void tEnrolledClasses::Clear()
{
    m_ids.clear();
    Modified = true;
}

// An id already present changes nothing and leaves Modified as it was.
void tEnrolledClasses::Add(std::int32_t id)
{
    if (Contains(id))
        return;
    m_ids.push_back(id);
    Modified = true;
}

int tEnrolledClasses::IndexOf(std::int32_t id) const
{
    const auto it = std::find(m_ids.begin(), m_ids.end(), id);
    return it == m_ids.end() ? -1 : static_cast<int>(it - m_ids.begin());
}

bool tEnrolledClasses::Remove(std::int32_t id)
{
    bool removed = false;
    // Searches again from the front after each removal, because the element moved into the gap may
    // be the same id: removing 5 from {5, 7, 5} gives {5, 7}, then {7}. The order of the remaining
    // ids can change.
    for (int i = IndexOf(id); i >= 0; i = IndexOf(id)) {
        m_ids[i] = m_ids.back();
        m_ids.pop_back();
        removed = true;
    }
    if (removed)
        Modified = true;
    return removed;
}

// Reads the layout of SaveToStream: a count, then four bytes per id. With 12 bytes left at most 3
// ids fit, so a count of 4 is refused before anything is stored. The ids are taken as they come,
// without the duplicate test of Add.
bool tEnrolledClasses::LoadFromStream(tStream& stream)
{
    m_ids.clear();
    Modified = false;
    std::uint32_t count = 0;
    if (!OSCommon::ReadLongwordChecked(stream, count))
        return false;
    // A damaged count must not make us allocate without bound.
    if (count > static_cast<std::uint64_t>(stream.Size() - stream.Position()) / 4)
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t id = 0;
        if (!OSCommon::ReadLongwordChecked(stream, id))
            return false;
        m_ids.push_back(static_cast<std::int32_t>(id));
    }
    return true;
}

// Returns the sum of the byte counts so that WriteIndexData can add it to its own. The casts keep
// the bit pattern, so a negative id comes back unchanged in LoadFromStream.
int tEnrolledClasses::SaveToStream(tStream& stream)
{
    int written = OSCommon::WriteLongwordValue(stream, static_cast<std::uint32_t>(m_ids.size()));
    for (const std::int32_t id : m_ids)
        written += OSCommon::WriteLongwordValue(stream, static_cast<std::uint32_t>(id));
    Modified = false;
    return written;
}

std::vector<std::int32_t> tEnrolledClasses::GetClassIDs() const
{
    std::vector<std::int32_t> ids;
    std::copy_if(m_ids.begin(), m_ids.end(), std::back_inserter(ids), [](std::int32_t id) { return id > 0; });
    return ids;
}

// ---- tUserProgramSettings ----

std::int32_t tUserProgramSettings::GetValue(std::uint8_t slot) const
{
    static constexpr std::int32_t kDefaults[] = {90, 130, 110, 90, 120, 100};
    if (slot < m_values.size() && m_values[slot] != 0)
        return m_values[slot];
    return slot < std::size(kDefaults) ? kDefaults[slot] : 100;
}

void tUserProgramSettings::SetValue(std::uint8_t slot, std::int32_t value)
{
    // Slots skipped while growing are filled with 0 and so keep their defaults. Setting slot 2 to
    // 80 in an empty list makes GetAsText return "0;0;80".
    if (slot >= m_values.size())
        m_values.resize(slot + 1u, 0);
    m_values[slot] = value;
}

std::string tUserProgramSettings::GetAsText() const
{
    std::string text;
    for (std::size_t i = 0; i < m_values.size(); ++i)
        text += (i ? ";" : "") + std::to_string(m_values[i]);
    return text;
}

void tUserProgramSettings::SetAsText(std::string_view text)
{
    m_values.clear();
    for (const std::string& piece : OSCommon::SplitDelimited(text, ';')) {
        std::int32_t value = 0;
        const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        // A piece must be a number from end to end; "90%", an empty piece or an overflowing number
        // becomes 0, the default. It is still pushed, since dropping it would shift the later
        // values into the wrong slots.
        m_values.push_back(error == std::errc() && end == piece.data() + piece.size() ? value : 0);
    }
}

// ---- voice ranges ----

namespace DataAxs {

std::array<std::string, kVoiceRangeKindCount>& VoiceRangeTexts()
{
    // Filled from the placeholders on the first call only. The reference lets a caller replace the
    // texts for the whole program.
    static std::array<std::string, kVoiceRangeKindCount> texts = [] {
        std::array<std::string, kVoiceRangeKindCount> t;
        for (int i = 0; i < kVoiceRangeKindCount; ++i)
            t[i] = kVoiceRangePlaceholders[i];
        return t;
    }();
    return texts;
}

// The result for kind 4 depends on who is logged in, so it must not be kept across a change of
// user. Without a store or a current user it is 0, as for an unknown kind.
std::uint16_t RangeKindNotes(std::uint8_t kind)
{
    if (kind == kVoiceRangeUser) {
        const tUserFileList* store = UserFileList();
        const tUserInfo* user = store ? store->CurrentUser() : nullptr;
        if (!user)
            return 0;
        // This may already be 13 to 15 for a custom pair that matches one of them; the table then
        // gives the same notes.
        std::uint8_t own = user->GetVoiceRangeKind();
        // A stored kind 4 would ask itself again for ever: take the custom pair.
        if (own == kVoiceRangeCustom || own == kVoiceRangeUser)
            return Pack(static_cast<std::uint8_t>(user->customRangeLow),
                        static_cast<std::uint8_t>(user->customRangeHigh));
        // Goes one level deep at most, as kind 4 was dealt with above.
        return RangeKindNotes(own);
    }
    if (kind >= kVoiceRangeKindCount)
        return 0;
    return Pack(kRangePairs[kind].low, kRangePairs[kind].high);
}

void FillVoiceRangeList(std::vector<std::pair<std::string, int>>& list, bool userKindsOnly)
{
    list.clear();
    for (const std::uint8_t kind : kVoiceRangeDisplayOrder) {
        if (userKindsOnly && (kind < kVoiceRangeCustom || kind == kVoiceRangeUser))
            continue;
        // The kind travels with the text because the position does not tell it: with userKindsOnly
        // the list starts with kinds 3, 5 and 9.
        list.emplace_back(VoiceRangeTexts()[kind], kind);
    }
}

}  // namespace DataAxs

// ---- tBaseUser ----

tBaseUser::tBaseUser() = default;
tBaseUser::~tBaseUser() = default;

std::string tBaseUser::GetFullName() const
{
    return firstname + " " + lastname;
}

std::string tBaseUser::GetLastFirstName() const
{
    std::string text = lastname;
    // The comma needs both names; otherwise the one that exists stands alone.
    if (!lastname.empty() && !firstname.empty())
        text += ", ";
    return text + firstname;
}

void tBaseUser::SetFullName(std::string_view text)
{
    // Tabs and line ends around the name go as spaces do.
    const std::string trimmed = OSCommon::TrimBlanks(text);
    // Splits at the first blank, so "A B C" gives "A" and "B C". Without a blank the whole text
    // becomes the first name and the last name is emptied.
    const auto blank = trimmed.find(' ');
    firstname = std::string(trimmed.substr(0, blank));
    lastname = blank == std::string_view::npos ? std::string() : std::string(trimmed.substr(blank + 1));
}

void tBaseUser::SetFirstName(const std::string& text)
{
    // The comparison has to come before the assignment, and the "or" keeps a mark left by an
    // earlier change.
    Modified = Modified || text != firstname;
    firstname = text;
}

void tBaseUser::SetLastName(const std::string& text)
{
    Modified = Modified || text != lastname;
    lastname = text;
}

void tBaseUser::SetUserName(std::string_view text)
{
    // Compares the upper-cased form, so the same name typed in other case does not count as a
    // change.
    std::string upper = UserCase::Upper(text);
    Modified = Modified || upper != username;
    username = std::move(upper);
}

void tBaseUser::SetAccess(std::uint8_t value)
{
    Modified = Modified || value != access;
    access = value;
}

void tBaseUser::SetOption(tUserOption option, bool on)
{
    // Option 5 is bit value 32, so switching it on turns 0x0814 into 0x0834; switching it off
    // clears that bit alone.
    const auto bit = static_cast<std::uint16_t>(1u << option);
    userOptions = static_cast<std::uint16_t>(on ? userOptions | bit : userOptions & ~bit);
}

void tBaseUser::SetPassword(std::string_view text)
{
    password = Passwords::HashPassword(text);
}

// The stored form is a salted hash, so the text cannot be compared with it directly but must go
// through VerifyPassword.
bool tBaseUser::CheckPassword(std::string_view text) const
{
    return Passwords::VerifyPassword(password, text);
}

// Recovers the kinds that SetVoiceRangeKind stores as custom, by comparing notes: a custom pair of
// 24 and 108 reads as kind 13, even when it was entered by hand. The default pair of 60 and 74
// matches none and stays kind 3.
std::uint8_t tBaseUser::GetVoiceRangeKind() const
{
    if (voiceRange == kVoiceRangeCustom) {
        const std::uint16_t own = Pack(static_cast<std::uint8_t>(customRangeLow), static_cast<std::uint8_t>(customRangeHigh));
        for (std::uint8_t kind = 13; kind <= 15; ++kind)
            if (own == DataAxs::RangeKindNotes(kind))
                return kind;
    }
    return voiceRange;
}

void tBaseUser::SetVoiceRangeKind(std::uint8_t kind)
{
    // These kinds live on only through their notes, overwriting the custom pair. Other kinds leave
    // that pair alone, so it is still there when the user returns to custom.
    if (kind >= 13 && kind <= 15) {
        voiceRange = kVoiceRangeCustom;
        customRangeLow = static_cast<std::int8_t>(kRangePairs[kind].low);
        customRangeHigh = static_cast<std::int8_t>(kRangePairs[kind].high);
        return;
    }
    voiceRange = kind;
}

void tBaseUser::EnsureExerciseSetup(ISongDatabase* database)
{
    if (!ExerciseSetup)
        ExerciseSetup = ExSetupBridge::MakeSetup(database);
    if (!ExerciseSetup || customExSetupData.empty())
        return;
    // Text that is no setup leaves the defaults, as a fresh setup would.
    (void)ExerciseSetup->LoadFromBase64(customExSetupData);
    // Emptied so that a later call does not load the old text over changes made to the setup
    // since.
    customExSetupData.clear();
}

// Handles three sources in turn: the user's own choice (kind 3), the teacher's course (kind 2) and
// the class courses (kind 4). A teacher or class state with a usable course is kept; otherwise the
// assigned course takes its place, and without a usable one the state goes. Without checkFiles
// only missing file names count.
void tBaseUser::CheckCourseStates(bool checkFiles)
{
    tCXCurrentMode& mode = CurrentMode;
    if (checkFiles && mode.OwnChoice) {
        const std::string own = mode.OwnChoice->GetCourseFile();
        // Only a course from the cloud cache is dropped when its file is gone; an own choice
        // elsewhere stays even if its file is missing.
        if (own.find(DataAxs::kCloudCacheMacro) != std::string::npos && !Usable(own, true))
            mode.RemoveState(3, -1);
    }
    const std::string teacher = mode.TeacherChosen ? mode.TeacherChosen->GetCourseFile() : std::string();
    if (!Usable(teacher, checkFiles)) {
        if (Usable(mode.TeacherQueuePath, checkFiles))
            mode.SetCourseFileOf(mode.TeacherQueuePath, 2, -1);
        else
            mode.RemoveState(2, -1);
    }
    const bool cloud = CourseStates::CloudModeActive();
    // The cloud classes belong to tCloudUser, so an object that is only a tBaseUser falls back to
    // its local classes even in cloud mode.
    const tCloudUser* self = dynamic_cast<const tCloudUser*>(this);
    const std::vector<std::int32_t> ids =
        cloud && self ? self->CloudClasses.GetClassIDs() : LocalClasses.GetClassIDs();
    mode.RemoveClassStatesNotIn(cloud, ids);
    const tClassList* classes = ClassList();
    for (const std::int32_t id : ids) {
        // A usable course stays even if the class now assigns another; that difference is left to
        // ConfirmAssignedCourseChange, which asks the user.
        if (Usable(mode.GetCourseFileOf(4, id), checkFiles))
            continue;
        const std::string assigned = classes ? classes->GetCoursePathById(id) : std::string();
        if (Usable(assigned, checkFiles))
            mode.SetCourseFileOf(assigned, 4, id);
        else
            mode.RemoveState(4, id);
    }
}

// Asks before replacing a course, and does so only when the assigned header can be read; otherwise
// it reports the assigned path as missing. States that are neither of kind 2 nor class states are
// left alone.
void tBaseUser::ConfirmAssignedCourseChange(tCXCourseState& state)
{
    constexpr int kTxtAssignedCourseChanged = 7049;
    constexpr int kTxtAssignedCourseMissing = 7050;
    std::string assigned;
    if (state.Kind == 2) {
        assigned = CurrentMode.TeacherQueuePath;
    } else if (const auto* cs = dynamic_cast<const tCXClassCourseState*>(&state)) {
        const tClassList* classes = ClassList();
        const tClassInfo* info = classes ? classes->FindByID(cs->ClassID) : nullptr;
        if (info)
            assigned = info->GetCoursePath();
    } else {
        return;
    }
    // Covers a class that was not found, too, since its path stayed empty. The paths are compared
    // as stored, with macros unexpanded.
    if (CourseStates::FileNamePart(assigned).empty() || assigned == state.GetCourseFile())
        return;
    ICourseLookup* lookup = CourseStates::CourseLookup();
    std::string assignedTitle, currentTitle;
    const bool assignedRead = lookup && lookup->ReadCourseHeader(assigned, assignedTitle);
    if (lookup && !lookup->ReadCourseHeader(state.GetCourseFile(), currentTitle))
        currentTitle.clear();
    if (assignedRead) {
        const std::string caption = SafeFormat(LangText(kTxtAssignedCourseChanged), {assignedTitle, currentTitle});
        // Any other answer keeps the current course, and as the paths still differ, the next call
        // asks again.
        if (DialogHelpers::ShowAppMessageBox(caption, "", 0x24) == DialogHelpers::idYes)
            state.SetCourseFile(assigned);
    } else {
        const std::string caption =
            SafeFormat(LangText(kTxtAssignedCourseMissing), {DataAxs::ExpandPathMacros(assigned)});
        (void)DialogHelpers::ShowAppMessageBox(caption, "", 0x30);   // only OK
    }
}

// ---- tCloudUser ----

std::uint8_t tCloudUser::GetEffectiveAccess() const
{
    return CourseStates::CloudModeActive() ? cloudaccess : access;
}

// A negative stamp is reported as 0, so callers never see a value below zero.
std::int64_t tCloudUser::GetSyncStamp() const
{
    return cloudLastTeacherSyncServertime < 0 ? 0 : cloudLastTeacherSyncServertime;
}

void tCloudUser::SetCloudAccess(std::uint8_t value)
{
    Modified = Modified || value != cloudaccess;
    cloudaccess = value;
}

void tCloudUser::SetCloudAccount(std::string_view text)
{
    std::string lower = UserCase::Lower(text);
    // The server times were taken with the former account and say nothing about the new one. A
    // change of case alone does not get here, as both sides are in lower case.
    if (lower != cloudAccount) {
        Modified = true;
        cloudLastTeacherSyncServertime = 0;
        cloudLastSyncServertime = 0;
    }
    cloudAccount = std::move(lower);
}

void tCloudUser::SetCloudUsername(std::string_view text)
{
    std::string lower = UserCase::Lower(text);
    if (lower != cloudUsername) {
        Modified = true;
        // Only the user's own stamp is reset; the teacher stamp goes with the account, which stays
        // the same.
        cloudLastSyncServertime = 0;
    }
    cloudUsername = std::move(lower);
}

std::string tCloudUser::GetCloudPassword() const
{
    return DataAxs::UnscrambleShortString(cloudPassword);
}

// Unlike the local password this one is kept reversibly, because GetCloudPassword must return the
// text, for instance to MoveCloudPasswordToAccount.
void tCloudUser::SetCloudPassword(std::string_view text)
{
    DataAxs::ScrambleShortString(text, cloudPassword);
}

// ---- tUserInfo ----

std::unique_ptr<tUserInfo> tUserInfo::CreateWithDetails(bool detailsLoaded)
{
    auto user = std::make_unique<tUserInfo>(-1);
    user->DetailsLoaded = detailsLoaded;
    return user;
}

// The order and width of the fields must match ReadIndexData exactly, as nothing in the record
// names them. Without cloud synchronisation the account and user name are written empty, so the
// fields after them keep their places.
int tUserInfo::WriteIndexData(tStream& stream)
{
    const bool cloud = HasOption(uoEnableCloudSync);
    std::uint8_t level = access;
    std::uint8_t cloudLevel = cloudaccess;
    std::string check;
    // After a lowered login this puts back the claimed levels: a user working at level 1 whose
    // profile claims 3 is written with 3.
    RightsToWrite(level, cloudLevel, check);   // the index holds no check value: the profile decides
    int written = OSCommon::WriteLongwordValue(stream, static_cast<std::uint32_t>(userID));
    written += OSCommon::WriteByteValue(stream, level);
    written += OSCommon::WriteString16(stream, username);
    written += OSCommon::WriteString16(stream, cloud ? cloudAccount : std::string());
    written += OSCommon::WriteString16(stream, cloud ? cloudUsername : std::string());
    written += LocalClasses.SaveToStream(stream);
    written += CloudClasses.SaveToStream(stream);
    written += OSCommon::WriteString16(stream, firstname);
    written += OSCommon::WriteString16(stream, lastname);
    written += OSCommon::WriteByteValue(stream, cloudLevel);
    Modified = false;
    return written;
}

// Reading stops at the first field that fails; the later ones keep their former values and the
// result is false. DetailsLoaded is not touched, since the index holds only part of a user.
bool tUserInfo::ReadIndexData(tStream& stream)
{
    std::uint32_t id = 0;
    bool ok = OSCommon::ReadLongwordChecked(stream, id) && OSCommon::ReadByteChecked(stream, access);
    // The ID is taken over only when the level behind it could be read as well.
    if (ok)
        userID = static_cast<std::int32_t>(id);
    ok = ok && OSCommon::ReadString16(stream, username) > 0 && OSCommon::ReadString16(stream, cloudAccount) > 0 &&
         OSCommon::ReadString16(stream, cloudUsername) > 0 && LocalClasses.LoadFromStream(stream) &&
         CloudClasses.LoadFromStream(stream) && OSCommon::ReadString16(stream, firstname) > 0 &&
         OSCommon::ReadString16(stream, lastname) > 0 && OSCommon::ReadByteChecked(stream, cloudaccess);
    Modified = false;
    return ok;
}

bool tUserInfo::LoadDetails()
{
    tUserFileList* store = UserFileList();
    return store && store->ReloadUser(*this);
}

bool tUserInfo::Save()
{
    tUserFileList* store = UserFileList();
    // A user known only from the index has defaults in its other fields, and saving it would write
    // those as if they were real.
    return DetailsLoaded && store && store->SaveUser(*this);
}

bool tUserInfo::WriteUserFile(const std::string& path)
{
    tUserFileList* store = UserFileList();
    return DetailsLoaded && store && store->WriteUserFile(*this, path);
}

// The two lists run in parallel, name i belonging to value i, so they must grow together. A known
// name gets the new value in its old place.
void tUserInfo::SetExtraPref(const std::string& name, const std::string& value)
{
    for (std::size_t i = 0; i < ExtraPrefNames.size(); ++i) {
        if (ExtraPrefNames[i] == name) {
            ExtraPrefValues[i] = value;
            return;
        }
    }
    ExtraPrefNames.push_back(name);
    ExtraPrefValues.push_back(value);
}

// Empty text passes, so callers that need a name must test for that themselves. Bytes from 128 up
// pass as well, which lets UTF-8 letters through.
bool tUserInfo::IsValidNameText(std::string_view text)
{
    static constexpr std::string_view kRefused = "\"*+/:;<=>?[\\]|";
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u >= 1 && u <= 31) || kRefused.find(c) != std::string_view::npos;
    });
}

namespace {
constexpr std::uint64_t kMaxArchivedProfileBytes = 4u << 20;
}  // namespace

std::unique_ptr<tUserInfo> tUserInfo::LoadFromExportArchive(const std::string& archive, const std::string& entry,
                                                             bool* parsed)
{
    // Set before anything can fail, so the early returns leave a defined value too.
    if (parsed)
        *parsed = false;
    tMemoryStream stream;
    try {
        // A profile is small; the user-data import allows 4 MiB for one.
        if (!ZipUtils::UnzipEntryToStream(archive, entry, stream, nullptr, kMaxArchivedProfileBytes))
            return nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
    auto user = std::make_unique<tUserInfo>(-1);
    // ReadXml begins at the stream's start, so no rewinding is needed after unpacking. The last
    // argument admits the compact form as well as plain XML.
    const bool read = user->ReadXml(false, stream, true);
    if (parsed)
        *parsed = read;
    return user;
}
