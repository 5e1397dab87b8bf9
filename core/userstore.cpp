/*
 * Keeps the user list in memory and stores it as an index of fixed-size entries, a mirror of that
 * index and one XML profile per user. LoadAllUsers fills the list from the index alone, so a newly
 * listed user has just its index fields until ReloadUser reads the profile and sets DetailsLoaded;
 * WriteUserFile refuses a user without that flag. SaveUser writes index, mirror and profile in
 * that order, and FindUser copies an entry found just in the mirror back to the index. The list
 * owns its users, while the current, start and selected pointers merely refer to them and must be
 * kept in step when users leave.
 */
#include "core/userstore.h"

#include <algorithm>
#include <array>
#include <filesystem>

#include <unistd.h>

#include "core/crc32.h"
#include "core/dialoghelpers.h"
#include "core/osfiles.h"
#include "core/resultfilters.h"
#include "core/sharedfiles.h"
#include "core/streams.h"
#include "core/usercase.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace {

tUserFileList* g_userFileList = nullptr;

constexpr int kTxtCouldNotSaveUser = 5033;
constexpr int kTxtCouldNotWriteIndex = 5027;

// Reads a little-endian value: the bytes 78 56 34 12 give 0x12345678. The top byte is made
// unsigned before the shift, because as an int a value from 0x80 up would run into the sign bit.
std::uint32_t GetU32(const std::uint8_t* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

tUserFileList* UserFileList() { return g_userFileList; }

void SetUserFileList(tUserFileList* list)
{
    g_userFileList = list;
    CourseStates::SetCloudModeProvider(list);
}

// ---- tUserMemoryList ----

tUserMemoryList::~tUserMemoryList()
{
    // Unregisters this list alone; a provider installed after it stays in place.
    if (CourseStates::CloudModeProvider() == this)
        CourseStates::SetCloudModeProvider(nullptr);
    m_current = m_start = nullptr;
}

bool tUserMemoryList::IsCloudSyncActive() const
{
    // Without a current user the flag decides. With one, the flag is ignored and the user's own
    // option or a ProfileKind of 2 switches cloud mode on.
    if (!m_current)
        return CloudFlag;
    return m_current->HasOption(uoEnableCloudSync) || m_current->ProfileKind == 2;
}

tUserInfo* tUserMemoryList::GetUser(int index) const
{
    return index >= 0 && index < Count() ? m_users[index].get() : nullptr;
}

tUserInfo* tUserMemoryList::AddUser(std::unique_ptr<tUserInfo> user)
{
    // The raw pointer is taken before the move empties the unique_ptr. A null user is not added,
    // so the list holds no null entries from here.
    tUserInfo* raw = user.get();
    if (raw)
        m_users.push_back(std::move(user));
    return raw;
}

int tUserMemoryList::IndexOf(const tUserInfo* user) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_users[i].get() == user)
            return i;
    return -1;
}

void tUserMemoryList::RemoveUser(const tUserInfo* user)
{
    const int index = IndexOf(user);
    if (index < 0)
        return;
    // The pointers are cleared before the erase, which frees the user they refer to.
    if (m_current == user)
        m_current = nullptr;
    if (m_start == user)
        m_start = nullptr;
    if (m_selected == user)
        m_selected = nullptr;
    m_users.erase(m_users.begin() + index);
}

// Unlike RemoveUser, this leaves m_current alone: the object lives on with the caller, who must
// keep it alive for as long as it is the current user.
std::unique_ptr<tUserInfo> tUserMemoryList::TakeUser(const tUserInfo* user)
{
    const int index = IndexOf(user);
    if (index < 0)
        return nullptr;
    if (m_start == user)
        m_start = nullptr;
    if (m_selected == user)
        m_selected = nullptr;
    std::unique_ptr<tUserInfo> taken = std::move(m_users[index]);
    m_users.erase(m_users.begin() + index);
    return taken;
}

// A listed current user moves to m_unlistedCurrent before the list is emptied, so m_current stays
// valid. A current user already held there is not found in the list and stays where it is. Start
// and selected users get no such treatment and are forgotten.
void tUserMemoryList::ClearUsers()
{
    const int index = IndexOf(m_current);
    if (index >= 0)
        m_unlistedCurrent = std::move(m_users[index]);
    m_users.clear();
    m_start = nullptr;
    m_selected = nullptr;
}

void tUserMemoryList::SetCurrentUser(tUserInfo* user)
{
    m_current = user;
    // The first user made current also becomes the start user; later changes of the current user
    // leave the start user as it is.
    if (!m_start)
        m_start = user;
}

// ---- tUserFileListV61 ----

tUserFileListV61::tUserFileListV61(const std::string& folder)
    : m_folder(folder),
      m_usersFolder(folder + "Users/"),
      m_indexPath(folder + "Userindx.da6"),
      m_mirrorPath(folder + "Results/" + "Userindx.re6")
{
}

// Pads the id to at least three digits: 7 becomes "07" and then "007", 42 becomes "042", and 1234
// stays as it is.
std::string tUserFileListV61::GetUserFileName(std::int32_t userId) const
{
    std::string digits = std::to_string(userId);
    if (userId < 10)
        digits = "0" + digits;
    if (userId < 100)
        digits = "0" + digits;
    return m_usersFolder + "User" + digits + ".da6";
}

std::string tUserFileListV61::SaveHeading(const tUserInfo& user) const
{
    const std::string& format = LangText(kTxtCouldNotSaveUser);
    // An empty language text falls back to English, so a failed save still names the user.
    if (format.empty())
        return "Could not save user " + user.GetFullName();
    return SafeFormat(format, {user.GetFullName()});
}

// Leaves the raw 512-byte entry in entry, positioned behind its 4-byte head, and the file just
// after that entry, which SeekEntry relies on to step back. damaged is raised but never reset
// here, so the caller must initialise it.
bool tUserFileListV61::ReadIndexRecord(tStream& file, tMemoryStream& entry, tUserInfo& user, bool& damaged)
{
    std::array<std::uint8_t, kIndexEntrySize> buffer{};
    for (;;) {
        // A cut-off last entry fails the exact read and so ends the search like the end of the
        // file.
        if (!file.ReadExact(buffer.data(), buffer.size()))
            return false;
        // A zero in the first two bytes marks a removed entry. It is passed over before the
        // checksum test and does not raise damaged.
        if ((buffer[0] | buffer[1] << 8) == 0)
            continue;
        if (Progress::CRC32Buffer(buffer.data(), kIndexEntrySize - 4) != GetU32(&buffer[kIndexEntrySize - 4])) {
            damaged = true;
            continue;
        }
        entry.Clear();
        entry.Write(buffer.data(), buffer.size());
        entry.Seek(4, tSeekOrigin::soBeginning);
        (void)user.ReadIndexData(entry);   // a short payload keeps what was read
        entry.Seek(4, tSeekOrigin::soBeginning);
        return true;
    }
}

// Entry layout: bytes 0 to 3 are the head with the in-use mark, 4 to 507 the payload, 508 to 511
// the CRC of the first 508 bytes, low byte first. A payload of 200 bytes fills 4 to 203 and zeros
// pad the rest.
bool tUserFileListV61::PackIndexRecord(tStream& file, tMemoryStream& payload, bool remove)
{
    if (payload.Size() > kIndexPayloadSize) {
        DialogHelpers::ShowInfoMessage("Unable to save user", "Size of name or username is too big");
        return false;
    }
    std::array<std::uint8_t, kIndexEntrySize> buffer{};
    buffer[0] = remove ? 0 : 1;
    std::copy(payload.Bytes().begin(), payload.Bytes().end(), buffer.begin() + 4);
    const std::uint32_t crc = Progress::CRC32Buffer(buffer.data(), kIndexEntrySize - 4);
    for (int i = 0; i < 4; ++i)
        buffer[kIndexEntrySize - 4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    return file.Write(buffer.data(), buffer.size()) == buffer.size();
}

namespace {

// Moves the file onto the valid entry of the id (true) or to its end.
bool SeekEntry(tStream& file, std::int32_t userId)
{
    tMemoryStream entry;
    tUserInfo probe;
    bool damaged = false;
    while (tUserFileListV61::ReadIndexRecord(file, entry, probe, damaged)) {
        if (probe.userID == userId) {
            // Reading has moved past the match, so one entry back is its start and the next write
            // replaces it in place.
            file.Seek(-kIndexEntrySize, tSeekOrigin::soCurrent);
            return true;
        }
    }
    // Append at a whole-entry boundary even after a cut-off entry.
    file.Seek(file.Size() / kIndexEntrySize * kIndexEntrySize, tSeekOrigin::soBeginning);
    return false;
}

// The caller passes account and name already in lower case; just the entry's side is lowered here.
// An empty account selects the local username, otherwise cloud name and cloud account must both
// match.
bool EntryMatches(const tUserInfo& entry, const std::string& account, const std::string& name)
{
    if (account.empty())
        return UserCase::Lower(entry.username) == name;
    return UserCase::Lower(entry.cloudUsername) == name && UserCase::Lower(entry.cloudAccount) == account;
}

}  // namespace

bool tUserFileListV61::WriteIndexEntry(tUserInfo& user, bool inMirror, bool remove)
{
    const auto file = tSharedFiles::OpenExclusive(inMirror ? m_mirrorPath : m_indexPath, SaveHeading(user), false);
    if (!file)
        return false;
    const bool found = SeekEntry(*file, user.userID);
    // Removing an entry the mirror lacks counts as success, because the wanted state is already
    // reached; in the index a missing entry is a failure. Nothing is written in either case.
    if (remove && !found)
        return inMirror;
    tMemoryStream payload;
    (void)user.WriteIndexData(payload);
    return PackIndexRecord(*file, payload, remove);
}

// On success entry holds the matching raw record, which FindUser decodes again and may copy back.
// A file that cannot be opened counts as not found, so FindUser then turns to the mirror.
bool tUserFileListV61::SearchIndex(const std::string& path, const std::string& account, const std::string& name,
                                   tMemoryStream& entry) const
{
    const auto file = tSharedFiles::OpenShared(path, false);
    if (!file)
        return false;
    tUserInfo probe;
    bool damaged = false;
    while (ReadIndexRecord(*file, entry, probe, damaged))
        if (EntryMatches(probe, account, name))
            return true;
    return false;
}

tUserInfo* tUserFileListV61::FindUser(const std::string& account, const std::string& name, tUserInfo* target,
                                      std::unique_ptr<tUserInfo>* created)
{
    if (name.empty())
        return nullptr;
    const std::string lowAccount = UserCase::Lower(account);
    const std::string lowName = UserCase::Lower(name);
    tMemoryStream entry;
    bool fromMirror = false;
    if (!SearchIndex(m_indexPath, lowAccount, lowName, entry)) {
        if (!SearchIndex(m_mirrorPath, lowAccount, lowName, entry))
            return nullptr;
        fromMirror = true;
    }
    tUserInfo* user = target;
    if (!user) {
        // The new user starts with id -1, and reading the entry fills in the stored fields.
        // Ownership passes to created while the raw pointer stays usable for the rest of the
        // method.
        auto fresh = std::make_unique<tUserInfo>(-1);
        user = fresh.get();
        if (created)
            *created = std::move(fresh);
        else
            return nullptr;   // nobody would own the result
    }
    entry.Seek(4, tSeekOrigin::soBeginning);
    (void)user->ReadIndexData(entry);
    if (fromMirror) {
        // The index lost the user: put the mirror's entry back as it is.
        if (const auto file = tSharedFiles::OpenExclusive(m_indexPath, SaveHeading(*user), false)) {
            (void)SeekEntry(*file, user->userID);
            // The payload bytes are copied from the mirror's record instead of being built again
            // from the user. The slice is in range because ReadIndexRecord delivers whole 512-byte
            // entries.
            tMemoryStream payload(std::vector<std::uint8_t>(entry.Bytes().begin() + 4,
                                                            entry.Bytes().begin() + 4 + kIndexPayloadSize));
            (void)PackIndexRecord(*file, payload, false);
        }
    }
    return user;
}

void tUserFileListV61::LoadAllUsers()
{
    // The id is saved first because ClearUsers forgets the start user; the loop at the end looks
    // the id up among the new objects and falls back to the first user.
    const std::int32_t startId = m_start ? m_start->userID : 0;
    ClearUsers();
    const auto file = tSharedFiles::OpenShared(m_indexPath, false);
    if (file) {
        tMemoryStream entry;
        auto probe = std::make_unique<tUserInfo>(-1);
        bool damaged = false;
        while (ReadIndexRecord(*file, entry, *probe, damaged)) {
            // When the index holds the current user, the existing object returns to the list
            // instead of a second one, so m_current keeps pointing at a listed user. The probe is
            // then reused for the next entry.
            tUserInfo* current = m_unlistedCurrent.get();
            if (current && current->userID == probe->userID) {
                m_users.push_back(std::move(m_unlistedCurrent));   // its memory data stays
            } else {
                probe->DetailsLoaded = false;
                m_users.push_back(std::move(probe));
                probe = std::make_unique<tUserInfo>(-1);
            }
            m_users.back()->ResultSummary.Loaded = false;
        }
    }
    for (const auto& u : m_users)
        if (startId != 0 && u->userID == startId && !m_start)
            m_start = u.get();
    if (!m_start && !m_users.empty())
        m_start = m_users.front().get();
}

bool tUserFileListV61::SaveUser(tUserInfo& user)
{
    // A negative id marks a user not stored yet. The id must be set before any write, since both
    // the index entry and the profile's file name depend on it. Index and mirror are written just
    // for a modified user, the profile on each call.
    if (user.userID < 0) {
        const std::int32_t id = Services ? Services->NextUserId() : 0;
        if (id <= 0)
            return false;   // no id could be taken
        user.userID = id;
        user.Modified = true;
    }
    if (user.IsModified()) {
        if (!WriteIndexEntry(user, false, false))
            return false;
        user.Modified = true;   // the mirror gets the same entry
        if (!WriteIndexEntry(user, true, false))
            return false;
    }
    return WriteUserFile(user, "");
}

bool tUserFileListV61::WriteUserFile(tUserInfo& user, const std::string& path)
{
    if (!user.DetailsLoaded)
        return false;   // a partly read user must not overwrite its profile
    const std::string target = path.empty() ? GetUserFileName(user.userID) : path;
    // The document is built completely in memory, so a failed WriteXml leaves the existing profile
    // untouched.
    tMemoryStream document;
    if (!user.WriteXml(kSectionsAll, false, true, document, false))
        return false;
    (void)OSCommon::ForceFolders(std::filesystem::path(target).parent_path().string());
    if (!tSharedFiles::ReplaceContents(target, document.Bytes(), SaveHeading(user)))
        return false;
    // Just a save to the user's own profile keeps the cloud password in the account; a copy
    // written to another path does not.
    if (path.empty())
        user.KeepCloudPasswordInAccount();
    return true;
}

bool tUserFileListV61::ReloadUser(tUserInfo& user)
{
    const std::string path = GetUserFileName(user.userID);
    const auto file = tSharedFiles::OpenShared(path, false);
    if (!file) {
        // A missing profile still returns false, but marking the details as loaded lets
        // WriteUserFile create it. If the file exists and cannot be opened, the flag is left
        // alone, so a user not yet loaded cannot overwrite it.
        if (!Files::Exists(path))
            user.DetailsLoaded = true;   // written at the next save
        return false;
    }
    tMemoryStream data(file->ReadRemaining());
    if (!user.ReadXml(false, data, true))
        return false;
    user.LoadCloudPasswordFromAccount();
    user.DetailsLoaded = true;
    return true;
}

bool tUserFileListV61::DeleteUser(tUserInfo& user)
{
    // Nothing is freed for a user the index does not hold.
    {
        // The inner block closes the shared handle before WriteIndexEntry opens the same file
        // exclusively.
        const auto file = tSharedFiles::OpenShared(m_indexPath, false);
        if (!file || !SeekEntry(*file, user.userID))
            return false;
    }
    // Settings and results go before the index entry: if either step fails, the user is still in
    // the index and the deletion can be repeated.
    if (Services && !Services->DeleteUserSettings(user.userID))
        return false;
    if (Services && !Services->DeleteResultFile(user.userID))
        return false;
    if (!WriteIndexEntry(user, false, true) || !WriteIndexEntry(user, true, true))
        return false;
    const std::string profile = GetUserFileName(user.userID);
    if (unlink(profile.c_str()) != 0)
        return false;
    // This frees a listed user, so the reference, and any pointer the caller holds, must not be
    // used afterwards.
    RemoveUser(&user);
    return true;
}

// Collects the entries in memory and replaces both files with the same bytes. A user that fails
// does not stop the others, but makes the result false.
bool tUserFileListV61::WriteAllUsers()
{
    tMemoryStream index;
    bool allWritten = true;
    for (const auto& user : m_users) {
        if (user->userID < 0) {
            const std::int32_t id = Services ? Services->NextUserId() : 0;
            if (id <= 0) {
                allWritten = false;   // left out rather than stored under a bad id
                continue;
            }
            user->userID = id;
        }
        tMemoryStream payload;
        (void)user->WriteIndexData(payload);
        // A refused index entry also skips the profile, because the second call is not reached.
        if (!PackIndexRecord(index, payload, false) || !WriteUserFile(*user, ""))
            allWritten = false;
    }
    (void)OSCommon::ForceFolders(m_folder);
    (void)OSCommon::ForceFolders(m_folder + "Results/");
    const std::string& heading = LangText(kTxtCouldNotWriteIndex);
    if (!tSharedFiles::ReplaceContents(m_indexPath, index.Bytes(), heading))
        return false;
    return tSharedFiles::ReplaceContents(m_mirrorPath, index.Bytes(), heading) && allWritten;
}
