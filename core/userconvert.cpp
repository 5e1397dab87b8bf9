/*
 * Reads, searches and repairs the fixed-size records of the old user file and converts the whole
 * list into the current store. Records lie back to back, so a position is always a multiple of the
 * record size, and readers pass over records with id 0. Lookups try the record file first and then
 * the mirror, copying a mirror hit back. The conversion loads all users, moves the objects over,
 * writes them, and only then renames the old file to a free backup name.
 */
#include "core/userconvert.h"

#include <cstdio>

#include "core/datafolder.h"
#include "core/dialoghelpers.h"
#include "core/osfiles.h"
#include "core/usercase.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace {

constexpr int kTxtDamagedUser = 5046;
constexpr int kTxtCouldNotSaveUser = 5033;
constexpr int kTxtCouldNotDeleteUser = 5034;

bool ReadRecord(std::int32_t handle, tV6UserRecord& record)
{
    // A short read counts as the end of the file, so an incomplete record at the tail is never
    // used.
    return OSCommon::FileReadFork(handle, record.data(), kV6UserRecordSize) == kV6UserRecordSize;
}

bool Valid(const tV6UserRecord& r)
{
    return DataAxs::V6GetUserId(r) != 0 && DataAxs::V6RecordCrcOk(r);
}

}  // namespace

tUserFileListV6::tUserFileListV6(const std::string& folder)
    : m_recordPath(folder + "Users.da6"), m_mirrorPath(folder + "Results/" + "Users.re6")
{
}

void tUserFileListV6::ReadAllUsers()
{
    // Kept as an id, because the list that m_start points into is about to be cleared.
    const std::int32_t startId = m_start ? m_start->userID : 0;
    ClearUsers();
    const OSCommon::tForkHandle file(DataAxs::OpenFileReadOnly(m_recordPath));
    if (file.Ok()) {
        tV6UserRecord record{};
        while (ReadRecord(file.Get(), record)) {
            // Tested before the checksum, so an unused slot is never reported to the user as
            // damaged.
            if (DataAxs::V6GetUserId(record) == 0)
                continue;
            if (!DataAxs::V6RecordCrcOk(record)) {
                DialogHelpers::ShowInfoMessage(SafeFormat(LangText(kTxtDamagedUser), {DataAxs::V6GetUserName(record)}), "");
                continue;
            }
            // The current user's existing object is refreshed in place instead of getting a second
            // object with the same id; it joins the list at the end.
            tUserInfo* current = m_unlistedCurrent.get();
            if (current && current->userID == DataAxs::V6GetUserId(record)) {
                current->AssignFromV6Record(record.data());
                current->ResultSummary.Loaded = false;
                continue;
            }
            auto user = std::make_unique<tUserInfo>(-1);
            user->AssignFromV6Record(record.data());
            user->ResultSummary.Loaded = false;
            m_users.push_back(std::move(user));
        }
    }
    for (const auto& u : m_users)
        if (startId != 0 && u->userID == startId && !m_start)
            m_start = u.get();
    if (!m_start && !m_users.empty())
        m_start = m_users.front().get();
    // Added after the start user is chosen, so it comes last and is no candidate for m_start here.
    if (m_unlistedCurrent)
        m_users.push_back(std::move(m_unlistedCurrent));
}

// The search has three modes: a nonzero id matches by id alone, an empty account matches the local
// name, and otherwise name and account must both match a record with cloud sync on. Names compare
// without case, so "anna" finds "Anna". The record doubles as the read buffer, so its contents
// mean nothing after a false result.
bool tUserFileListV6::SearchRecord(const std::string& path, std::uint16_t id, tV6UserRecord& record,
                                   const std::string& name, const std::string& account) const
{
    const OSCommon::tForkHandle file(DataAxs::OpenFileReadOnly(path));
    if (!file.Ok())
        return false;
    const std::string upName = UserCase::Upper(name);
    const std::string upAccount = UserCase::Upper(account);
    while (ReadRecord(file.Get(), record)) {
        if (!Valid(record))
            continue;
        if (id != 0) {
            if (DataAxs::V6GetUserId(record) == id)
                return true;
        } else if (account.empty()) {
            if (UserCase::Upper(DataAxs::V6GetUserName(record)) == upName)
                return true;
        } else if ((DataAxs::V6GetOptions(record) & (1u << uoEnableCloudSync)) &&
                   UserCase::Upper(DataAxs::V6GetCloudUsername(record)) == upName &&
                   UserCase::Upper(DataAxs::V6GetCloudAccount(record)) == upAccount) {
            return true;
        }
    }
    return false;
}

bool tUserFileListV6::ReadUserRecord(std::uint16_t id, const std::string& name, const std::string& account,
                                     tV6UserRecord& record)
{
    if (SearchRecord(m_recordPath, id, record, name, account))
        return true;
    if (!SearchRecord(m_mirrorPath, id, record, name, account))
        return false;
    (void)WriteUserRecord(record, false);   // repair the record file
    return true;
}

// Fills target when one is given; otherwise a new object is made and handed over through created.
// With neither, the result is null even if the record exists.
tUserInfo* tUserFileListV6::FindUser(const std::string& account, const std::string& name, tUserInfo* target,
                                     std::unique_ptr<tUserInfo>* created)
{
    tV6UserRecord record{};
    if (name.empty() || !ReadUserRecord(0, name, account, record))
        return nullptr;
    tUserInfo* user = target;
    if (!user) {
        if (!created)
            return nullptr;
        *created = std::make_unique<tUserInfo>(-1);
        user = created->get();
    }
    user->AssignFromV6Record(record.data());
    return user;
}

bool tUserFileListV6::ReloadUser(tUserInfo& user)
{
    tV6UserRecord record{};
    // Id 0 must be refused here, since SearchRecord would take it as a search by name; larger ids
    // do not fit the 16-bit parameter.
    if (user.userID <= 0 || user.userID > 0xFFFF ||
        !ReadUserRecord(static_cast<std::uint16_t>(user.userID), "", "", record))
        return false;
    user.AssignFromV6Record(record.data());
    return true;
}

// Overwrites the record with the same id, or appends when there is none: after three records
// without a match, position is 3 * 1652 = 4956, the end of the third.
bool tUserFileListV6::WriteUserRecord(const tV6UserRecord& record, bool inMirror) const
{
    const std::string& format = LangText(kTxtCouldNotSaveUser);
    const std::string heading = format.empty() ? "Could not save user " + DataAxs::V6GetUserName(record)
                                               : SafeFormat(format, {DataAxs::V6GetUserName(record)});
    const OSCommon::tForkHandle file(DataAxs::OpenFileReadWrite(inMirror ? m_mirrorPath : m_recordPath, heading));
    if (!file.Ok())
        return false;
    tV6UserRecord probe{};
    std::int32_t position = 0;
    while (ReadRecord(file.Get(), probe)) {
        // In the record file a damaged record with this id still counts, so a repair replaces it;
        // in the mirror it does not.
        const bool counts = !inMirror || DataAxs::V6RecordCrcOk(probe);
        if (counts && DataAxs::V6GetUserId(probe) == DataAxs::V6GetUserId(record))
            break;
        position += kV6UserRecordSize;
    }
    if (OSCommon::FileSeekFork(file.Get(), position, 0) != 0)
        return false;
    return OSCommon::FileWriteFork(file.Get(), record.data(), kV6UserRecordSize) == kV6UserRecordSize;
}

bool tUserFileListV6::MarkRecordDeleted(const std::string& path, std::uint16_t id) const
{
    const OSCommon::tForkHandle file(DataAxs::OpenFileReadWrite(path, LangText(kTxtCouldNotDeleteUser)));
    if (!file.Ok())
        return false;
    tV6UserRecord record{};
    std::int32_t position = 0;
    while (ReadRecord(file.Get(), record)) {
        if (Valid(record) && DataAxs::V6GetUserId(record) == id) {
            record[0] = record[1] = 0;
            DataAxs::V6SetUserName(record, "");
            // Stored after the other changes, so that the checksum covers the record's final
            // contents.
            DataAxs::V6StoreCrc(record);
            return OSCommon::FileSeekFork(file.Get(), position, 0) == 0 &&
                   OSCommon::FileWriteFork(file.Get(), record.data(), kV6UserRecordSize) == kV6UserRecordSize;
        }
        position += kV6UserRecordSize;
    }
    return false;
}

// Settings and results go first, then both records, and the list entry last, so any failure leaves
// the user listed. Steps already done are not undone.
bool tUserFileListV6::DeleteUser(tUserInfo& user)
{
    if (user.userID <= 0 || user.userID > 0xFFFF)
        return false;
    const auto id = static_cast<std::uint16_t>(user.userID);
    if (Services && (!Services->DeleteUserSettings(user.userID) || !Services->DeleteResultFile(user.userID)))
        return false;
    if (!MarkRecordDeleted(m_recordPath, id) || !MarkRecordDeleted(m_mirrorPath, id))
        return false;
    RemoveUser(&user);
    return true;
}

// ---- the conversion ----

bool tUserFileListV61::ImportV6Users()
{
    const std::string oldFile = m_folder + "Users.da6";
    if (!Files::Exists(oldFile))
        return false;
    tUserFileListV6 old(m_folder);
    old.ReadAllUsers();
    ClearUsers();
    m_unlistedCurrent.reset();
    m_current = nullptr;
    while (old.Count() > 0) {
        // The same objects move over, in the same order.
        tUserInfo* user = old.GetUser(0);
        m_users.push_back(old.TakeUser(user));
    }
    const bool written = WriteAllUsers();
    // The list is emptied on success and failure alike, so the users must be read from the files
    // afterwards.
    ClearUsers();
    if (!written) {
        DialogHelpers::ShowInfoMessage("Error converting users",
                                       "The new user files could not be written; the old user file was kept.");
        return false;
    }
    std::string backup;
    // Takes the first free number: if Users1.bak exists, Users2.bak is used, and no earlier backup
    // is overwritten.
    for (int n = 1;; ++n) {
        backup = m_folder + "Users" + std::to_string(n) + ".bak";
        if (!Files::Exists(backup))
            break;
    }
    // Renaming comes last because the old file's presence is what triggers the import; if it
    // fails, the next call converts again.
    return Files::RenameFile(oldFile, backup) == 0;
}
