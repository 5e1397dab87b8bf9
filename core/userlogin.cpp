// Searches in the user list, the login and the one-profile-per-cloud-user
// rules of tUserMemoryList.
#include "core/userstore.h"

#include "core/dialoghelpers.h"
#include "core/passwords.h"
#include "core/usercase.h"
#include "platform/format.h"
#include "platform/langtexts.h"

// With anyAccount set, the search compares local usernames only; otherwise it looks for the cloud
// name within the current user's account, which needs a current user.
tUserInfo* tUserMemoryList::FindUserByName(const std::string& name, bool anyAccount) const
{
    if (anyAccount)
        return FindUserByAccountAndName("", name, true);
    if (!m_current)
        return nullptr;
    return FindUserByAccountAndName(m_current->cloudAccount, name, false);
}

tUserInfo* tUserMemoryList::FindUserByAccountAndName(const std::string& account, const std::string& name,
                                                     bool localOnly) const
{
    const std::string lowName = UserCase::Lower(name);
    const std::string lowAccount = UserCase::Lower(account);
    // Without active cloud sync the account is ignored and local usernames decide.
    if (!IsCloudSyncActive())
        localOnly = true;
    tUserInfo* found = nullptr;
    for (const auto& user : m_users) {
        const bool match = localOnly ? UserCase::Lower(user->username) == lowName
                                     : UserCase::Lower(user->cloudUsername) == lowName &&
                                           UserCase::Lower(user->cloudAccount) == lowAccount;
        if (match)
            found = user.get();   // the last match wins
    }
    return found;
}

// Finds the profile, checks the password on a separate copy, and only then makes the listed user
// current. A user not yet in the list is added, so m_current points to an object the list owns.
bool tUserMemoryList::Login(const std::string& account, const std::string& name, bool checkPassword,
                            const std::string& password)
{
    std::unique_ptr<tUserInfo> looked;
    // Cleared first, so a failed login leaves nobody logged in.
    m_current = nullptr;
    if (!FindUser(account, name, nullptr, &looked) || !looked)
        return false;
    if (checkPassword) {
        (void)ReloadUser(*looked);
        // An empty account means a local login against the profile's own password; otherwise the
        // cloud password is compared.
        const bool right = account.empty() ? looked->CheckPassword(password)
                                           : Passwords::EqualConstantTime(looked->GetCloudPassword(), password);
        if (!right)
            return false;
    }
    // The object already in the list is preferred, which avoids two entries with the same id.
    tUserInfo* listed = nullptr;
    for (const auto& user : m_users)
        if (user->userID == looked->userID)
            listed = user.get();
    m_current = listed ? listed : AddUser(std::move(looked));
    if (!m_current->DetailsLoaded)
        (void)ReloadUser(*m_current);
    bool rewrite = m_current->MoveCloudPasswordToAccount();
    switch (m_current->ConfirmRightsAtLogin()) {
    case tUserInfo::tRightsAtLogin::Kept: break;
    case tUserInfo::tRightsAtLogin::ConfirmedNow: rewrite = true; break;
    case tUserInfo::tRightsAtLogin::Lowered: {
        const std::string& format = LangText(tUserInfo::kTxtRightsLowered);
        const std::string name = m_current->GetFullName().empty() ? m_current->username : m_current->GetFullName();
        DialogHelpers::ShowInfoMessage(format.empty() ? "The rights of " + name + " could not be confirmed."
                                                      : SafeFormat(format, {name}),
                                       "");
        break;
    }
    }
    // Both possible changes share one write, made only with the details loaded. A failed write
    // does not fail the login.
    if (rewrite && m_current->DetailsLoaded)
        (void)WriteUserFile(*m_current, "");
    return true;
}

tUserInfo* tUserMemoryList::LookupUser(const std::string& name, bool anyAccount, std::unique_ptr<tUserInfo>* created)
{
    tUserInfo* found = nullptr;
    // The current account's listed user is passed as the target, to be filled in place; created
    // serves users outside the list, and its owner must keep it alive while the result is used.
    if (anyAccount || !m_current)
        found = FindUser("", name, nullptr, created);
    else
        found = FindUser(m_current->cloudAccount, name, FindUserByName(name, false), created);
    if (found)
        (void)ReloadUser(*found);
    return found;
}

// Returns true when no profile has this cloud user or only userId's own does. A profile with a
// local username, or with results not yet submitted, blocks the name; any other is deleted to free
// it, and the result is then that of the deletion.
bool tUserMemoryList::CheckCloudUserFree(std::int32_t userId, const std::string& account, const std::string& name)
{
    std::unique_ptr<tUserInfo> looked;
    tUserInfo* found = FindUser(account, name, nullptr, &looked);
    if (!found || found->userID == userId)
        return true;
    if (!found->username.empty()) {
        (void)DialogHelpers::ShowAppMessageBox("This cloud user already exists in another local profile", "", 0);
        return false;
    }
    if (Services && Services->HasResultsSinceSync(*found)) {
        (void)DialogHelpers::ShowAppMessageBox("There are un-submitted results for this cloud user in another profile",
                                               "", 0);
        return false;
    }
    // Delete through the list's own object, so that the list forgets it.
    for (const auto& user : m_users)
        if (user->userID == found->userID)
            return DeleteUser(*user);
    // Reached when the profile is not in the list, so the object made by the lookup serves
    // instead.
    return DeleteUser(*found);
}

void tUserMemoryList::DeleteOtherProfilesOfCloudUser()
{
    if (!m_current)
        return;
    const std::string account = m_current->cloudAccount;
    int i = 0;
    while (i < Count()) {
        tUserInfo* user = m_users[i].get();
        // Profiles without a cloud account, and those marked by the online user list, are kept.
        const bool other = user != m_current && !user->cloudAccount.empty() && user->cloudAccount == account &&
                           !user->ListSynced;
        if (other && DeleteUser(*user))
            continue;   // the next user moved into place i
        ++i;            // kept, or not deletable: pass over it
    }
}

// Removes the class from every user's lists in memory and saves the users it changed. An id of 0
// or less turns its half off: (7, 0) touches local classes only.
bool tUserMemoryList::RemoveClassFromUsers(std::int32_t localClassId, std::int32_t cloudClassId)
{
    bool result = true;
    for (const auto& user : m_users) {
        if (!user->DetailsLoaded)
            (void)ReloadUser(*user);
        // Remove stands before result in the condition, so after a failed save the class still
        // leaves the remaining users in memory, but nothing more is saved.
        if (localClassId > 0 && user->LocalClasses.Remove(localClassId) && result)
            result = user->DetailsLoaded && SaveUser(*user);
        if (cloudClassId > 0 && user->CloudClasses.Remove(cloudClassId) && result)
            result = user->DetailsLoaded && SaveUser(*user);
    }
    return result;
}
